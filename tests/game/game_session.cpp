/*
 * Sets up a scratch game directory with one scripted caller, runs the game over it, and turns what
 * is left behind into checkable values. The constructor lays down the configuration and screens,
 * WritePlayers adds records, and Type queues the keys; all of this must come before Play.
 * Afterwards Players decodes the player file, while the screen helpers search or replay the bytes
 * the caller received, using the placeholders as markers.
 */
#include "tests/game/game_session.h"

#include <filesystem>

namespace soe::test {
namespace {

constexpr const char* kScreens[] = {"open.ans",   "welcome.ans", "instruct.ans", "dead.ans",
                                    "main.ans",   "message.ans", "stats.ans",    "ranks.ans",
                                    "battle.ans", "arena.ans",   "master.ans",   "win.ans",
                                    "tavern.ans", "armor.ans",   "weapons.ans"};

// Only the user name varies. Entries from index 21 on stay empty but are still written, so the
// file has 52 CRLF-ended lines.
std::string DoorSys(const std::string& userName) {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = "1";
  lines[4] = "38400";
  lines[5] = "Y";
  lines[6] = "N";
  lines[7] = "N";
  lines[8] = "N";
  lines[9] = userName;
  lines[10] = "Testville";
  lines[11] = "555-0100";
  lines[12] = "555-0101";
  lines[13] = "SECRET";
  lines[14] = "20";
  lines[15] = "5";
  lines[16] = "03/13/26";
  lines[17] = "3600";
  lines[18] = "60";
  lines[19] = "GR";
  lines[20] = "24";
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Drops CSI sequences; keeps printable text and line ends.
std::string WithoutEscapes(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Step over the '[' too: it lies between '@' and '~' itself and would end the scan below at
      // once. The scan stops on the final byte, which the loop's ++i then skips, so "\x1b[1;31mHi"
      // leaves "Hi".
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

}  // namespace

std::string Placeholder(std::string_view screen) { return "[" + std::string(screen) + "]"; }

// The game is constructed before any of these files exist. No player file or counter is written,
// so a session starts without characters unless the test adds them.
GameSession::GameSession(std::string userName, std::string bbsName, FileClock fileClock)
    : ownedGame_(
          std::make_unique<Game>(*ownedHarness_->door, ownedHarness_->dir.path(), fileClock)) {
  const auto& dir = harness.dir;
  dir.Write("node1.cfg", "DOOR.SYS\r\n" + bbsName + "\r\nSam\r\nSysop\r\n");
  dir.Write("DOOR.SYS", DoorSys(userName));
  for (const char* screen : kScreens) dir.Write(std::string("ANSI/") + screen, Placeholder(screen));
  std::filesystem::create_directories(dir / "MAIL");
}

// The references bind to the heap objects just taken over, so the owning pointers must be
// initialized first.
GameSession::GameSession(GameSession&& other) noexcept
    : ownedHarness_(std::move(other.ownedHarness_)),
      ownedGame_(std::move(other.ownedGame_)),
      harness(*ownedHarness_),
      game(*ownedGame_) {}

GameSession& GameSession::Type(const std::vector<std::string>& steps) {
  // Every call queues this cursor report again, so a second Type would put one among the keys.
  harness.caller.Type("\x1b[1;1R");
  for (const auto& step : steps) harness.caller.Type(step);
  return *this;
}

int GameSession::Play() {
  return harness.RunUntilExit([&] { game.Run({"node1.cfg"}); });
}

void GameSession::WritePlayers(const std::vector<PlayerRecord>& players) const {
  std::vector<uint8_t> bytes;
  for (const auto& p : players) {
    const auto encoded = p.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  harness.dir.WriteBytes(kPlayerFileName, bytes);
}

std::vector<PlayerRecord> GameSession::Players() const {
  const std::string bytes = harness.dir.Read(kPlayerFileName);
  std::vector<PlayerRecord> players;
  // A trailing partial record is ignored: two records plus 5 stray bytes give two players.
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize)
    players.push_back(PlayerRecord::Decode(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(bytes.data()) + at, kPlayerRecordSize)));
  return players;
}

std::string GameSession::SeenText() const { return WithoutEscapes(harness.caller.received()); }

int GameSession::TimesShown(std::string_view screen) const {
  const std::string& bytes = harness.caller.received();
  const std::string marker = Placeholder(screen);
  int count = 0;
  for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
    ++count;
  return count;
}

// With fewer than n showings the result is the final screen, just as for n = 0, so check
// TimesShown when that matters.
LocalScreen GameSession::ScreenBefore(std::string_view screen, int n) const {
  const std::string& bytes = harness.caller.received();
  size_t end = bytes.size();
  if (n > 0) {
    const std::string marker = Placeholder(screen);
    size_t at = bytes.find(marker);
    for (int i = 1; i < n && at != std::string::npos; ++i) at = bytes.find(marker, at + 1);
    // Back to the clear that came before the screen file.
    if (at != std::string::npos) {
      const size_t clear = bytes.rfind("\x1b[2J", at);
      end = clear == std::string::npos ? at : clear;
    }
  }
  LocalScreen seen;
  // Replay from the first byte, since the cursor and colours depend on everything sent earlier.
  seen.Write(std::string_view(bytes).substr(0, end));
  return seen;
}

PlayerRecord Character(std::string userName, std::string alias, int16_t number,
                       int32_t experience) {
  PlayerRecord p = PlayerRecord::NewCharacter(userName, alias, number);
  // An older date would set off the new-day reset at log-in and overwrite values a test has set.
  p.LastPlayed = kToday;
  p.Online = 'N';
  p.Experience = experience;
  return p;
}

std::string TextAt(const LocalScreen& screen, int row, int col, size_t length) {
  // Columns count from 1, so column 5 starts at offset 4; column 0 would wrap around and make
  // substr throw.
  return screen.RowText(row).substr(static_cast<size_t>(col - 1), length);
}

}  // namespace soe::test
