/*
 * Lays out a game directory for a stress run, runs the maintenance program in it and judges the
 * outcome from the files alone. Files are read whole into a string without a lock, so a result
 * describes one moment only if no other process is writing. The bytes then go through the game's
 * own record, counter and mailbox decoders. The two file checks append readable lines to one
 * shared list, and an empty list means both passed. Nothing is carried from one call to the next
 * but the directory's contents.
 */
#include "tests/stress/game_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "game/records/mail_progress.h"
#include "game/umn_counter.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

bool IsFlag(char c) { return c == 'Y' || c == 'N'; }

// Returns the first problem found, or an empty string for a sound record, so one bad record yields
// one line here. The date is tested for shape only: "99-99-0000" passes, "1-02-1999" does not.
std::string RecordProblem(const PlayerRecord& r) {
  static const std::regex kDate("[0-9]{2}-[0-9]{2}-[0-9]{4}");
  if (r.UserName.empty() || r.Alias.empty()) return "a blank name";
  if (r.PlayerNumber < 1) return "player number " + std::to_string(r.PlayerNumber);
  if (!std::regex_match(r.LastPlayed, kDate)) return "date \"" + r.LastPlayed + "\"";
  if (r.Level < 1 || r.Level > 10) return "level " + std::to_string(r.Level);
  for (char flag : {r.Dead, r.HadDrink, r.PlayedDice, r.PlayedHiLo, r.Online})
    if (!IsFlag(flag)) return std::string("flag byte '") + flag + "'";
  if (r.Weapon.empty() || r.Armor.empty()) return "no gear names";
  return {};
}

// A missing player file counts as no problem. A torn tail is reported, yet the whole records
// before it are still checked: with 129-byte records, 300 bytes give records at 0 and 129 and
// leave 42 bytes unread.
void CheckPlayerFile(const fs::path& gameDir, std::vector<std::string>& problems) {
  const fs::path path = gameDir / kPlayerFileName;
  if (!fs::exists(path)) return;
  const std::string bytes = ReadFileText(path);
  if (bytes.size() % kPlayerRecordSize != 0)
    problems.push_back("player.dat is " + std::to_string(bytes.size()) +
                       " bytes, not whole records");
  std::set<int> numbers;
  int highest = 0;
  for (size_t n = 0; n + kPlayerRecordSize <= bytes.size(); n += kPlayerRecordSize) {
    const PlayerRecord r = PlayerRecord::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + n, kPlayerRecordSize));
    const std::string at = "record " + std::to_string(n / kPlayerRecordSize + 1);
    if (const std::string p = RecordProblem(r); !p.empty()) problems.push_back(at + ": " + p);
    // insert() reports false when the number is already in the set, so the second holder is the
    // one named.
    if (!numbers.insert(r.PlayerNumber).second)
      problems.push_back(at + ": player number " + std::to_string(r.PlayerNumber) + " repeats");
    highest = std::max<int>(highest, r.PlayerNumber);
  }
  const fs::path counter = gameDir / kCounterFileName;
  if (!fs::exists(counter)) return;
  const auto next = ParseCounter(ReadFileText(counter));
  // The counter must be above the highest number on file: with highest 7, a counter of 7 is
  // reported and 8 passes. With no records highest stays 0, so the counter must be at least 1.
  if (!next || *next <= highest)
    problems.push_back("umn.dat would hand out a number in use (highest " +
                       std::to_string(highest) + ")");
}

// The error code keeps a MAIL folder that cannot be opened from throwing; the loop then has no
// entries and nothing is reported.
void CheckMailboxes(const fs::path& gameDir, std::vector<std::string>& problems) {
  static const std::regex kName("m[0-9]+\\.(dat|tmp)");
  static const std::regex kReplacementCopy("\\..*\\.[0-9]+\\.tmp");
  static const std::regex kReadingState("m[0-9]+\\.(pos|rp[01])");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(gameDir / kMailDirName, ec)) {
    const std::string name = entry.path().filename().string();
    // A node killed while it replaced a file leaves the new copy it was
    // writing; the old file stays whole.
    if (std::regex_match(name, kReplacementCopy)) continue;
    // The reader's place in its copy and a reply's second name of its
    // mailbox are no text of messages; a place may outlive its copy.
    if (std::regex_match(name, kReadingState)) continue;
    if (!std::regex_match(name, kName)) {
      problems.push_back("MAIL holds " + name);
      continue;
    }
    const std::string text = ReadFileText(entry.path());
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    // Both tests are needed: sixteen full lines followed by half a line still count 16 newlines, a
    // multiple of eight, and only the last byte shows the cut.
    if ((!text.empty() && text.back() != '\n') || lines % kMessageLines != 0)
      problems.push_back("MAIL/" + name + " is not whole eight-line messages (" +
                         std::to_string(lines) + " lines)");
  }
}

}  // namespace

fs::path SoePath() { return SOE_PROGRAM; }
fs::path SoemaintPath() { return SOEMAINT_PROGRAM; }

// A file that cannot be opened reads as an empty string, the same as an empty file; callers that
// care test exists() first.
std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TodayAsGameDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// Needs a directory without these files yet, since copy_file throws when its target exists.
void PrepareGameDirectory(const fs::path& gameDir) {
  const fs::path assets = SOE_ASSETS_DIR;
  fs::create_directories(gameDir / "ANSI");
  fs::create_directories(gameDir / kMailDirName);
  for (const auto& entry : fs::directory_iterator(assets / "ANSI"))
    fs::copy_file(entry.path(), gameDir / "ANSI" / entry.path().filename());
  fs::copy_file(assets / "knights.dat", gameDir / "knights.dat");
}

// An incomplete record at the end is dropped silently; CheckFilesWhole is what reports it.
std::vector<PlayerRecord> ReadPlayers(const fs::path& gameDir) {
  const std::string bytes = ReadFileText(gameDir / kPlayerFileName);
  std::vector<PlayerRecord> players;
  for (size_t n = 0; n + kPlayerRecordSize <= bytes.size(); n += kPlayerRecordSize)
    players.push_back(PlayerRecord::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + n, kPlayerRecordSize)));
  return players;
}

std::optional<PlayerRecord> FindByAlias(const std::vector<PlayerRecord>& players,
                                        const std::string& alias) {
  for (const auto& p : players)
    if (NormalizedName(p.Alias) == NormalizedName(alias)) return p;
  return std::nullopt;
}

void WritePlayers(const fs::path& gameDir, const std::vector<PlayerRecord>& players) {
  std::ofstream out(gameDir / kPlayerFileName, std::ios::binary | std::ios::trunc);
  for (const auto& p : players) {
    const PlayerRecordBytes bytes = p.Encode();
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (!out) throw std::runtime_error("cannot write player.dat");
}

std::vector<std::string> CheckFilesWhole(const fs::path& gameDir) {
  std::vector<std::string> problems;
  CheckPlayerFile(gameDir, problems);
  CheckMailboxes(gameDir, problems);
  return problems;
}

std::vector<MailMessage> MessagesWaitingFor(const fs::path& gameDir, int number) {
  std::vector<MailMessage> messages;
  // The reading copy from its reading place on: what is before it has
  // been handled.
  size_t handled = 0;
  const fs::path place = ReadingPlacePath(gameDir, number);
  if (fs::exists(place)) {
    const std::string bytes = ReadFileText(place);
    // A place that does not decode leaves `handled` at 0, so the whole reading copy counts as
    // waiting.
    const auto decoded = DecodeReadingPlace(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (decoded) handled = static_cast<size_t>(decoded->next);
  }
  for (const fs::path& path : {ReadingCopyPath(gameDir, number), MailboxPath(gameDir, number)}) {
    if (!fs::exists(path)) continue;
    const std::string text = ReadFileText(path);
    // The place applies to the reading copy alone. It is capped because substr throws past the
    // end: place 500 in a 300-byte copy gives 300, hence no messages.
    const size_t from = path == MailboxPath(gameDir, number) ? 0 : std::min(handled, text.size());
    for (auto& m : ParseMailbox(text.substr(from)).messages) messages.push_back(std::move(m));
  }
  return messages;
}

int RunSoemaint(const fs::path& gameDir, const fs::path& log) {
  const std::string program = SoemaintPath().string(), dir = gameDir.string();
  // Opened before the fork, so a relative log path is resolved in the caller's directory, not the
  // game's. Appending keeps the output of earlier runs.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) throw std::runtime_error("cannot open soemaint's log");
  const pid_t child = ::fork();
  if (child == 0) {
    // dup2 leaves close-on-exec off on descriptors 0 to 2, so they survive the exec while the
    // originals close. _exit skips the exit handlers and stream buffers copied from the parent.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "/M", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out);
  ::close(in);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  // Death by SIGKILL (9) gives 137. A result of 126 can mean the child's setup failed, and 127
  // that the exec did.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace soe::stress
