// Player mail: the waiting messages shown at each return to the main menu,
// replies, and key S of the main menu.
//
// Mail is never lost: the mailbox is moved into the reading copy and
// deleted under its exclusive lock, a message leaves the reading copy only
// once the caller has seen and answered it, and a message is appended in
// one write.

#include <algorithm>
#include <charconv>

#include "game/game.h"
#include "game/records/mailbox.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int kLineLength = 65;

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A reply goes only to a positive whole number; line 2 may carry blanks
// around it.
std::optional<int16_t> SenderNumber(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const size_t end = line.find_last_not_of(' ') + 1;
  const std::string_view digits = line.substr(start, end - start);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int16_t number = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || number < 1) return std::nullopt;
  return number;
}

std::string EncodeMessages(const std::vector<MailMessage>& messages, size_t from) {
  std::string text;
  for (size_t i = from; i < messages.size(); ++i) text += messages[i].Encode();
  return text;
}

// Puts the reading copy's content in place, creating it when needed.
void WriteReadingCopy(const std::filesystem::path& copy, std::string_view text) {
  ReplaceFileContents(copy, AsBytes(text));
}

// Moves the mailbox to the end of the reading copy (which may still hold
// messages of an interrupted visit) and deletes it while it is locked, so
// a message another node appends meanwhile waits for the lock and starts a
// new mailbox.
void MoveMailboxIntoReadingCopy(Game& game) {
  const auto box = MailboxPath(game.gameDir, game.record.PlayerNumber);
  const auto copy = ReadingCopyPath(game.gameDir, game.record.PlayerNumber);
  if (!std::filesystem::exists(box)) return;
  SharedFile mailbox =
      SharedFile::Open(box, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                       SharedFile::Create::kNo, game.door.shareRetry, game.door.clock());
  std::string text = std::filesystem::exists(copy) ? AsText(ReadWholeFile(copy)) : std::string();
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += AsText(mailbox.ReadAll());
  WriteReadingCopy(copy, text);
  std::filesystem::remove(box);
  mailbox.Close();
}

void ShowMessage(Game& game, const MailMessage& message) {
  game.ShowScreen("message.ans");
  game.printCodes = 1;
  game.printCentred = 0;
  game.printRow = 5;
  game.printColumn = 23;
  game.printText = "Message sent to you by: }" + message.lines[0] + "}";
  game.PrintLine();
  game.printColumn = 5;
  for (int i = 0; i < 3; ++i) {
    const std::string quoted = TrimTrailingBlanks(message.lines[2 + i]);
    if (quoted.empty()) continue;
    game.printRow = 8 + i;
    game.printText = "*`>>`" + quoted;
    game.PrintText();
  }
  for (int i = 0; i < 3; ++i) {
    game.printRow = 12 + i;
    game.printText = i == 0 ? message.lines[5] : TrimTrailingBlanks(message.lines[5 + i]);
    game.PrintText();
  }
}

// Asks up to three lines at `firstRow` on; nothing when the first is
// blank. An empty later line ends the text and is written as `filler`.
std::optional<std::array<std::string, 3>> AskMessageLines(Game& game, int firstRow,
                                                          std::string_view filler) {
  std::array<std::string, 3> lines;
  lines.fill(std::string(filler));
  game.askColumn = 5;
  game.askMaxLength = kLineLength;
  game.askFg = 15;
  for (int i = 0; i < 3; ++i) {
    game.askRow = firstRow + i;
    game.AskLine();
    game.QuitIfCarrierGoneOnEmpty();
    if (TrimTrailingBlanks(game.door.inputResult).empty()) {
      if (i == 0) return std::nullopt;
      break;
    }
    lines[static_cast<size_t>(i)] = game.door.inputResult;
  }
  return lines;
}

// The reply to `answered`: the lines to append to its sender's mailbox,
// or nothing when the caller types none or decides not to send.
std::optional<std::array<std::string, 8>> ComposeReply(Game& game, const MailMessage& answered) {
  for (int row = 8; row <= 16; ++row) game.door.ClearLinePart(row, 5, 70, 0);
  game.printColumn = 5;
  for (int i = 0; i < 3; ++i) {
    game.printRow = 8 + i;
    game.printText = "*`>>`" + TrimTrailingBlanks(answered.lines[5 + i]);
    game.PrintText();
  }
  const auto lines = AskMessageLines(game, 12, "    ");
  if (!lines) return std::nullopt;
  game.printRow = 16;
  game.printColumn = 5;
  if (!game.AskYesNo("{Send{ this message? ({Y{/{n{)", true)) return std::nullopt;
  return std::array<std::string, 8>{TrimTrailingBlanks(game.record.Alias),
                                    std::to_string(game.record.PlayerNumber),
                                    answered.lines[5],
                                    answered.lines[6],
                                    answered.lines[7],
                                    (*lines)[0],
                                    (*lines)[1],
                                    (*lines)[2]};
}

void ConfirmSent(Game& game) {
  game.door.ClearLinePart(16, 5, 70, 0);
  game.printRow = 16;
  game.printColumn = 5;
  game.printText = "Message {sent{!";
  game.PrintLine();
  game.AnyKeyPause();
}

// The part of a name to search for, as stored names compare; empty when
// the caller types none.
std::string AskRecipientSearch(Game& game) {
  game.printFg = 15;
  game.printCodes = 1;
  game.printCentred = 0;
  game.printRow = 5;
  game.printColumn = 23;
  game.printText = "Send a {Message{ to who?:";
  game.PrintLine();
  game.askRow = 5;
  game.askColumn = 47;
  game.askMaxLength = 18;
  game.askFg = 15;
  game.AskLine();
  game.QuitIfCarrierGoneOnEmpty();
  return NormalizedName(game.door.inputResult);
}

struct Recipient {
  std::string alias;
  int16_t number;
};

// Every other character whose name holds `search`, in record order, read
// in one pass with the file closed again before any question.
std::vector<Recipient> FindRecipients(Game& game, const std::string& search,
                                      const std::string& ownAlias) {
  std::vector<Recipient> found;
  game.ReopenPlayerFile();
  game.ScanPlayers([&](int, std::span<const uint8_t> bytes) {
    const PlayerRecordView stored(bytes);
    const std::string alias = TrimTrailingBlanks(stored.AliasField());
    if (alias != ownAlias && alias != kDeletedName &&
        AsciiUpper(alias).find(search) != std::string::npos)
      found.push_back({alias, stored.PlayerNumber()});
    return true;
  });
  game.ClosePlayerFile();
  return found;
}

// Offers the candidates one by one until one is accepted.
std::optional<int16_t> ChooseRecipient(Game& game, const std::vector<Recipient>& candidates) {
  for (const Recipient& c : candidates) {
    game.door.ClearLinePart(5, 23, 45, 0);
    game.printRow = 5;
    game.printColumn = 23;
    const bool chosen = game.AskYesNo("Send a message to {" + c.alias + "{? ({Y{/{n{)", true);
    game.door.ClearLinePart(5, 23, 45, 0);
    if (chosen) return c.number;
  }
  return std::nullopt;
}

}  // namespace

void Game::AppendMail(int number, const std::array<std::string, 8>& lines) {
  MailMessage message;
  message.lines = lines;
  const std::string text = message.Encode();
  SharedFile box = SharedFile::Open(MailboxPath(gameDir, number), SharedFile::Mode::kAppend,
                                    SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                    door.shareRetry, door.clock());
  box.Append(AsBytes(text));
  box.Close();
}

void Game::ReadIncomingMail() {
  MoveMailboxIntoReadingCopy(*this);
  const auto copy = ReadingCopyPath(gameDir, record.PlayerNumber);
  if (!std::filesystem::exists(copy)) return;
  const ParsedMailbox parsed = ParseMailbox(AsText(ReadWholeFile(copy)));
  printFg = 14;
  for (size_t i = 0; i < parsed.messages.size(); ++i) {
    const MailMessage& message = parsed.messages[i];
    ShowMessage(*this, message);
    const bool cutShort = parsed.lastIncomplete && i + 1 == parsed.messages.size();
    const auto sender = SenderNumber(message.lines[1]);
    std::optional<std::array<std::string, 8>> reply;
    if (cutShort || !sender) {
      // What there is of it is shown; there is nobody to answer.
      AnyKeyPause();
    } else {
      printFg = 15;
      printRow = 16;
      printColumn = 5;
      if (AskYesNo("{Reply{ to this message? ({Y{/{n{)", true))
        reply = ComposeReply(*this, message);
    }
    if (reply) AppendMail(*sender, *reply);
    // Only now is the message done with: a visit cut off before this
    // point shows it again next time, one cut off after it does not.
    if (i + 1 < parsed.messages.size())
      WriteReadingCopy(copy, EncodeMessages(parsed.messages, i + 1));
    else
      std::filesystem::remove(copy);
    if (reply) ConfirmSent(*this);
  }
  std::filesystem::remove(copy);
}

// Key S: find the recipient by part of the name, then up to three lines.
NextStep Game::SendMessage() {
  ShowScreen("message.ans");
  const std::string search = AskRecipientSearch(*this);
  if (search.empty()) return NextStep::kBackToMainMenu;

  const std::string ownAlias = TrimTrailingBlanks(record.Alias);
  const std::vector<Recipient> candidates = FindRecipients(*this, search, ownAlias);
  const std::optional<int16_t> recipient = ChooseRecipient(*this, candidates);
  ReloadCurrentPlayer();

  printRow = 5;
  printColumn = 23;
  if (!recipient) {
    door.ClearLinePart(5, 23, 45, 0);
    printText =
        candidates.empty() ? "No one {found{ by that name" : "No one else {found{ by that name";
    PrintLine();
    AnyKeyPause();
    return NextStep::kBackToMainMenu;
  }
  printRow = 8;
  printColumn = 5;
  printText = "Enter up to {3{ lines below - {Blank{ line quits";
  PrintLine();
  const auto lines = AskMessageLines(*this, 10, "   ");
  if (!lines) return NextStep::kBackToMainMenu;
  printRow = 14;
  printColumn = 5;
  const bool send = AskYesNo("Send this {Message{? ({Y{/{n{)", true);
  door.ClearLinePart(14, 5, 70, 0);
  if (send) {
    AppendMail(*recipient, {ownAlias, std::to_string(record.PlayerNumber), "    ", "    ", "    ",
                            (*lines)[0], (*lines)[1], (*lines)[2]});
    printRow = 14;
    printColumn = 5;
    printText = "Message {sent{!";
    PrintLine();
    AnyKeyPause();
  }
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
