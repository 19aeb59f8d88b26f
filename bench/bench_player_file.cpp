// Player-file benchmark over a full 32767-record "player.dat": the log-in
// of the caller in the last record (lookup and online sweep) against one
// read and rewrite of the file, and the ranking order against one read.
// Prints one line per measure; the goal for each ratio is 3 or less.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/real_game.h"
#include "bench/report_line.h"
#include "bench/timing.h"
#include "game/game.h"
#include "game/rankings.h"
#include "platform/shared_file.h"
#include "platform/system_clock.h"

namespace {

constexpr int kRecords = soe::bench::kFullFileRecords;
using soe::bench::Fastest;
using soe::bench::MakeScratchDir;
constexpr double kMemoryGoalMegabytes = 8.0;

// Every hundredth player left Online "Y" by a node that crashed, so the
// sweep has flags to clear and presence files to test.
soe::PlayerRecord RecordOf(int n, bool staleFlags) {
  soe::PlayerRecord p = soe::PlayerRecord::NewCharacter(
      "USER " + std::to_string(n), "Knight " + std::to_string(n), static_cast<int16_t>(n));
  p.Experience = 1000 + (n * 7919) % 500000;
  p.LastPlayed = "01-01-2000";
  p.Online = staleFlags && n % 100 == 0 ? 'Y' : 'N';
  return p;
}

std::vector<uint8_t> FullPlayerFile(bool staleFlags) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(kRecords) * soe::kPlayerRecordSize);
  for (int n = 1; n <= kRecords; ++n) {
    const auto encoded = RecordOf(n, staleFlags).Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// The same file written a block at a time, so that this process never
// holds it whole before soe's memory is measured.
void WritePlayerFileInBlocks(const std::filesystem::path& path) {
  soe::SystemClock clock;
  soe::SharedFile out = soe::SharedFile::Open(
      path, soe::SharedFile::Mode::kReadWrite, soe::SharedFile::Lock::kExclusive,
      soe::SharedFile::Create::kYes, soe::ShareRetry{}, clock);
  out.Truncate(0);
  for (int n = 1; n <= kRecords; ++n)
    out.WriteAt(static_cast<int64_t>(n - 1) * soe::kPlayerRecordSize, RecordOf(n, true).Encode());
  out.Close();
}

void Report(const char* what, double seconds, double baseline) {
  std::printf("%-44s %9.3f ms  %5.2fx\n", what, seconds * 1e3, seconds / baseline);
}

// The line for the results table: a time against its baseline, goal 3x.
void ReportFigure(const char* id, const char* what, double seconds, const char* baselineName,
                  double baseline) {
  char baselineText[96];
  std::snprintf(baselineText, sizeof baselineText, "%s: %.3f ms", baselineName, baseline * 1e3);
  const double ratio = seconds / baseline;
  soe::bench::PrintFigure(
      {id, what, seconds * 1e3, "ms", baselineText, ratio, "3x or less", ratio <= 3.0});
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  soe::ReplaceFileContents(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Peak resident memory of `soe` running a whole session over the full
// player file: the caller in the last record logs in on standard
// input/output ("/FD") and has hung up, so the session runs from the
// opening screen through the log-in to the main menu and quits.
void ReportSoePeakMemory(const std::filesystem::path& dir, const std::filesystem::path& soePath) {
  std::string doorSys = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nUSER " +
                        std::to_string(kRecords) + "\r\n";
  for (int line = 11; line <= 20; ++line)
    doorSys += line == 19 ? "60\r\n" : line == 20 ? "GR\r\n" : "x\r\n";
  WriteText(dir / "DOOR.SYS", doorSys);
  WriteText(dir / "node.cfg", "DOOR.SYS\r\nBench BBS\r\nSam\r\nSysop\r\n");
  for (const char* screen : {"open.ans", "main.ans", "dead.ans", "message.ans"})
    WriteText(dir / "ANSI" / screen, std::string(2000, '#'));
  std::filesystem::create_directories(dir / "MAIL");

  // Spawned without copying this process (posix_spawn shares memory until
  // the exec), so the peak is soe's own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string program = soePath.string();
  char* const childArgs[] = {const_cast<char*>(program.c_str()), const_cast<char*>("node.cfg"),
                             const_cast<char*>("/FD"), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, childArgs, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::printf("soe could not be started: %s\n", std::strerror(spawned));
    return;
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double megabytes = usage.ru_maxrss / 1024.0;
  std::printf("%-44s %9.1f MB  (goal below 8 MB; exit status %d)\n", "soe peak resident memory",
              megabytes, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  // A session that failed measures nothing worth a figure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    soe::bench::PrintFigure({"soe_peak_memory", "Peak memory of soe, log-in at 32767 records",
                             megabytes, "MB", "the 8 MB goal", megabytes / kMemoryGoalMegabytes,
                             "below 8 MB", megabytes < kMemoryGoalMegabytes});
  }
  if (std::filesystem::exists(dir / "sagas.err")) {
    const auto log = soe::ReadWholeFile(dir / "sagas.err");
    std::printf("soe logged: %.*s", static_cast<int>(log.size()),
                reinterpret_cast<const char*>(log.data()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = MakeScratchDir();
  const auto playerPath = dir / soe::kPlayerFileName;
  // First, while this process is still small: a child's peak includes the
  // memory of the process it was started from.
  WritePlayerFileInBlocks(playerPath);
  // soe is built beside this program unless its path is given.
  const std::filesystem::path soePath =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "soe";
  const bool measureSoe = std::filesystem::exists(soePath);
  if (measureSoe) ReportSoePeakMemory(dir, soePath);

  const std::vector<uint8_t> file = FullPlayerFile(true);
  const std::vector<uint8_t> quietFile = FullPlayerFile(false);

  soe::bench::RealGame real(dir);
  soe::Game& game = real.game;

  auto freshFile = [&] { soe::ReplaceFileContents(playerPath, file); };
  freshFile();

  // The baselines read the whole file in one call of its known size.
  auto openExclusive = [&] {
    return soe::SharedFile::Open(playerPath, soe::SharedFile::Mode::kReadWrite,
                                 soe::SharedFile::Lock::kExclusive, soe::SharedFile::Create::kNo,
                                 real.door.shareRetries(), real.clock);
  };
  const double readRewrite = Fastest([&] {
    soe::SharedFile f = openExclusive();
    const std::vector<uint8_t> all = f.ReadAt(0, static_cast<size_t>(f.Size()));
    f.WriteAt(0, all);
    f.Close();
  });
  const double readOnce = Fastest([&] {
    soe::SharedFile f = openExclusive();
    const std::vector<uint8_t> all = f.ReadAt(0, static_cast<size_t>(f.Size()));
    f.Close();
  });

  const std::string lastCaller = "user " + std::to_string(kRecords);
  // The stale flags come back before every run, written over the file in
  // place as the game itself writes it: a file replaced anew would leave
  // the log-in cold pages that the baseline, run on a file it has just
  // read and written, never meets. They are synced as a game leaves them:
  // the log-in's own sync would otherwise write out the whole restored
  // file, which is no work of the log-in.
  auto restoreInPlace = [&](const std::vector<uint8_t>& bytes) {
    soe::SharedFile f = openExclusive();
    f.WriteAt(0, bytes);
    f.SyncData();
    f.Close();
  };
  const double logIn = Fastest(
      [&] {
        if (!game.FindPlayer(lastCaller)) std::abort();
        game.HoldPresence();
        game.StoreLogInAndClearStaleFlags();
      },
      [&] { restoreInPlace(file); });

  const double quietLogIn = Fastest(
      [&] {
        if (!game.FindPlayer(lastCaller)) std::abort();
        game.StoreLogInAndClearStaleFlags();
      },
      [&] { restoreInPlace(quietFile); });
  freshFile();

  size_t listed = 0;
  const double rankings = Fastest([&] {
    // What the ranking list does before its first line.
    soe::PlayerFile file = game.OpenPlayerFile();
    const std::vector<soe::RankingEntry> entries = soe::ReadRankedEntries(file);
    file.Close();
    listed = soe::RankingOrder(entries).size();
  });

  std::printf("player.dat of %d records (%zu bytes)\n", kRecords, file.size());
  Report("read and rewrite once (baseline of log-in)", readRewrite, readRewrite);
  Report("log-in of the last caller, 327 stale flags", logIn, readRewrite);
  Report("log-in of the last caller, no stale flags", quietLogIn, readRewrite);
  Report("read once (baseline of rankings)", readOnce, readOnce);
  Report("ranking order of every character", rankings, readOnce);
  std::printf("characters listed: %zu\n", listed);
  ReportFigure("login_last_record", "Log-in of the last of 32767 records (stale flags swept)",
               logIn, "read and rewrite once", readRewrite);
  ReportFigure("login_last_record_quiet", "Log-in of the last of 32767 records (no stale flags)",
               quietLogIn, "read and rewrite once", readRewrite);
  ReportFigure("rankings_full_file", "Ranking order of 32767 characters", rankings, "read once",
               readOnce);

  if (!measureSoe) std::printf("soe not found beside this program: peak memory not measured\n");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
