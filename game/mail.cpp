// Player mail: the waiting messages shown at each return to the main menu,
// replies, and key S of the main menu.
//
// Each message is shown until it has been answered, and is then never
// shown or answered again, however the visit ends (game/mail_store.h).

#include <algorithm>
#include <charconv>

#include "game/game.h"
#include "game/mail_store.h"
#include "game/records/mailbox.h"
#include "platform/directory_entries.h"

namespace soe {
namespace {

constexpr int kLineLength = 65;
constexpr const char* kMailboxFullText = "That {mailbox{ is full - nothing was sent!";

// A quoted line longer than any the game writes is cut, so that a reply
// always fits its reading place (game/records/mail_progress.h).
constexpr size_t kQuotedLineMax = 1000;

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

// A message is shown in yellow; the mail's questions and answers are
// bright white.
constexpr Pen kMessagePen{14};
constexpr Pen kMailPen{15};

void ShowMessage(Game& game, const MailMessage& message) {
  game.ShowScreen("message.ans");
  game.PrintLine("Message sent to you by: }" + message.lines[0] + "}", At{5, 23}, kMessagePen);
  for (int i = 0; i < 3; ++i) {
    const std::string quoted = TrimTrailingBlanks(message.lines[2 + i]);
    if (quoted.empty()) continue;
    game.Print("*`>>`" + quoted, At{8 + i, 5}, kMessagePen);
  }
  for (int i = 0; i < 3; ++i)
    game.Print(i == 0 ? message.lines[5] : TrimTrailingBlanks(message.lines[5 + i]), At{12 + i, 5},
               kMessagePen);
}

// Asks up to three lines at `firstRow` on; nothing when the first is
// blank. An empty later line ends the text and is written as `filler`.
std::optional<std::array<std::string, 3>> AskMessageLines(Game& game, int firstRow,
                                                          std::string_view filler) {
  std::array<std::string, 3> lines;
  lines.fill(std::string(filler));
  for (int i = 0; i < 3; ++i) {
    std::string line = game.AskLine(At{firstRow + i, 5}, kLineLength, kMailPen);
    if (TrimTrailingBlanks(line).empty()) {
      if (i == 0) return std::nullopt;
      break;
    }
    lines[static_cast<size_t>(i)] = std::move(line);
  }
  return lines;
}

// The reply to `answered`: the lines to append to its sender's mailbox,
// or nothing when the caller types none or decides not to send.
std::optional<std::array<std::string, 8>> ComposeReply(Game& game, const MailMessage& answered) {
  for (int row = 8; row <= 16; ++row) game.door.Blank(At{row, 5}, 70);
  for (int i = 0; i < 3; ++i)
    game.Print("*`>>`" + TrimTrailingBlanks(answered.lines[5 + i]), At{8 + i, 5}, kMailPen);
  const auto lines = AskMessageLines(game, 12, "    ");
  if (!lines) return std::nullopt;
  if (!game.AskYesNo("{Send{ this message? ({Y{/{n{)", At{16, 5}, kMailPen, true))
    return std::nullopt;
  return std::array<std::string, 8>{TrimTrailingBlanks(game.currentPlayer().Alias),
                                    std::to_string(game.currentPlayer().PlayerNumber),
                                    answered.lines[5].substr(0, kQuotedLineMax),
                                    answered.lines[6].substr(0, kQuotedLineMax),
                                    answered.lines[7].substr(0, kQuotedLineMax),
                                    (*lines)[0],
                                    (*lines)[1],
                                    (*lines)[2]};
}

// After a reply or a message: "Message sent!", or that nothing was sent
// because the recipient's mailbox is full.
void TellSent(Game& game, int row, bool sent) {
  game.door.Blank(At{row, 5}, 70);
  game.PrintLine(sent ? "Message {sent{!" : kMailboxFullText, At{row, 5}, kMailPen);
  game.AnyKeyPause();
}

// The part of a name to search for, as stored names compare; empty when
// the caller types none.
std::string AskRecipientSearch(Game& game) {
  game.PrintLine("Send a {Message{ to who?:", At{5, 23}, kMailPen);
  return NormalizedName(game.AskLine(At{5, 47}, 18, kMailPen));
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
  PlayerFile file = game.OpenPlayerFileForCaller();
  file.Scan([&](int, std::span<const uint8_t> bytes) {
    const PlayerRecordView stored(bytes);
    const std::string alias = TrimTrailingBlanks(stored.AliasField());
    if (alias != ownAlias && alias != kDeletedName &&
        AsciiUpper(alias).find(search) != std::string::npos)
      found.push_back({alias, stored.PlayerNumber()});
    return true;
  });
  file.Close();
  return found;
}

// Offers the candidates one by one until one is accepted.
std::optional<int16_t> ChooseRecipient(Game& game, const std::vector<Recipient>& candidates) {
  for (const Recipient& c : candidates) {
    game.door.Blank(At{5, 23}, 45);
    const bool chosen =
        game.AskYesNo("Send a message to {" + c.alias + "{? ({Y{/{n{)", At{5, 23}, kMailPen, true);
    game.door.Blank(At{5, 23}, 45);
    if (chosen) return c.number;
  }
  return std::nullopt;
}

}  // namespace

void Game::AppendMail(int number, const std::array<std::string, 8>& lines) {
  MailMessage message;
  message.lines = lines;
  // A battle's note is stored however full the mailbox is: the battle
  // happened, and one attacker leaves at most two notes a day.
  AppendToMailbox(gameDir, number, message.Encode(), MailboxLimit::kExempt, door.shareRetries(),
                  door.clock());
}

namespace {

// The messages of the reading copy from its place on; each is done with
// once answered (and its reply sent).
void ShowReadingCopy(Game& game, MailReader& reader) {
  while (const auto next = reader.NextMessage()) {
    ShowMessage(game, next->message);
    const auto sender = SenderNumber(next->message.lines[1]);
    std::optional<std::array<std::string, 8>> reply;
    if (!next->complete || !sender) {
      // What there is of it is shown; there is nobody to answer.
      game.AnyKeyPause();
    } else {
      if (game.AskYesNo("{Reply{ to this message? ({Y{/{n{)", At{16, 5}, kMailPen, true))
        reply = ComposeReply(game, next->message);
    }
    if (!reply) {
      reader.Handled();
      continue;
    }
    MailMessage message;
    message.lines = *reply;
    TellSent(game, 16, reader.HandledWithReply(*sender, message.Encode()));
  }
  reader.Finish();
}

}  // namespace

// A copy left by a visit that was cut off is read on first; the mailbox
// is taken only when there is no copy.
void Game::ReadIncomingMail() {
  const int16_t number = record.PlayerNumber;
  if (mailTidyFor_ == number && !EntryExists(MailboxPath(gameDir, number))) return;
  mailTidyFor_ = 0;
  MailReader reader(gameDir, number, door.shareRetries(), door.clock());
  reader.FinishPendingReply();
  const bool leftover = reader.HasReadingCopy();
  if (leftover || reader.TakeMailbox()) {
    ShowReadingCopy(*this, reader);
    if (leftover && reader.TakeMailbox()) ShowReadingCopy(*this, reader);
  }
  mailTidyFor_ = number;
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

  if (!recipient) {
    door.Blank(At{5, 23}, 45);
    PrintLine(
        candidates.empty() ? "No one {found{ by that name" : "No one else {found{ by that name",
        At{5, 23}, kMailPen);
    AnyKeyPause();
    return NextStep::kBackToMainMenu;
  }
  PrintLine("Enter up to {3{ lines below - {Blank{ line quits", At{8, 5}, kMailPen);
  const auto lines = AskMessageLines(*this, 10, "   ");
  if (!lines) return NextStep::kBackToMainMenu;
  const bool send = AskYesNo("Send this {Message{? ({Y{/{n{)", At{14, 5}, kMailPen, true);
  door.Blank(At{14, 5}, 70);
  if (send) {
    MailMessage message;
    message.lines = {ownAlias,    std::to_string(record.PlayerNumber),
                     "    ",      "    ",
                     "    ",      (*lines)[0],
                     (*lines)[1], (*lines)[2]};
    TellSent(*this, 14,
             AppendToMailbox(gameDir, *recipient, message.Encode(), MailboxLimit::kApplies,
                             door.shareRetries(), door.clock()));
  }
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
