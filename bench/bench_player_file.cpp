// Player-file benchmark over a full 32767-record "player.dat": the log-in
// of the caller in the last record (lookup and online sweep) against one
// read and rewrite of the file, and the ranking order against one read.
// Prints one line per measure; the goal for each ratio is 3 or less.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/door_session.h"
#include "game/game.h"
#include "game/rankings.h"
#include "platform/environment.h"
#include "platform/shared_file.h"
#include "platform/system_clock.h"
#include "platform/system_link_factory.h"
#include "platform/system_random.h"
#include "platform/terminal_console.h"

namespace {

constexpr int kRecords = 32767;
constexpr int kRuns = 15;

// Fastest of several runs, in seconds: the least disturbed one. `setup`
// runs before each run, outside the time.
double Fastest(const std::function<void()>& step, const std::function<void()>& setup = [] {}) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    setup();
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Every hundredth player left Online "Y" by a node that crashed, so the
// sweep has flags to clear and presence files to test.
std::vector<uint8_t> FullPlayerFile() {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(kRecords) * soe::kPlayerRecordSize);
  for (int n = 1; n <= kRecords; ++n) {
    soe::PlayerRecord p = soe::PlayerRecord::NewCharacter("USER " + std::to_string(n),
                                                          "Knight " + std::to_string(n),
                                                          static_cast<int16_t>(n));
    p.Experience = 1000 + (n * 7919) % 500000;
    p.LastPlayed = "01-01-2000";
    p.Online = n % 100 == 0 ? 'Y' : 'N';
    const auto encoded = p.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

std::filesystem::path MakeScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "soe-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

void Report(const char* what, double seconds, double baseline) {
  std::printf("%-44s %9.3f ms  %5.2fx\n", what, seconds * 1e3, seconds / baseline);
}

// Peak resident memory of `soe` running a session that ends at once: a
// local run with no terminal and standard input closed.
void ReportSoePeakMemory(const std::filesystem::path& dir, const char* soePath) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    execl(soePath, soePath, "node.cfg", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::printf("%-44s %9.1f MB  (goal below 8 MB; exit status %d)\n", "soe peak resident memory",
              usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = MakeScratchDir();
  const std::vector<uint8_t> file = FullPlayerFile();
  const auto playerPath = dir / soe::kPlayerFileName;

  soe::ProcessEnvironment environment;
  soe::SystemClock clock;
  soe::SystemRandom random(clock);
  soe::SystemLinkFactory links(clock, environment);
  const auto console = soe::MakeDetachedConsole();
  soe::DoorSession door(soe::DoorPlatform{clock, *console, links, environment, random, dir});
  soe::Game game(door, dir);

  auto freshFile = [&] { soe::ReplaceFileContents(playerPath, file); };
  freshFile();

  const double readRewrite = Fastest([&] {
    soe::SharedFile f = soe::SharedFile::Open(playerPath, soe::SharedFile::Mode::kReadWrite,
                                              soe::SharedFile::Lock::kExclusive,
                                              soe::SharedFile::Create::kNo, door.shareRetry, clock);
    const std::vector<uint8_t> all = f.ReadAll();
    f.WriteAt(0, all);
    f.Close();
  });
  const double readOnce = Fastest([&] {
    soe::SharedFile f = soe::SharedFile::Open(playerPath, soe::SharedFile::Mode::kReadWrite,
                                              soe::SharedFile::Lock::kExclusive,
                                              soe::SharedFile::Create::kNo, door.shareRetry, clock);
    const std::vector<uint8_t> all = f.ReadAll();
    f.Close();
  });

  const std::string lastCaller = "user " + std::to_string(kRecords);
  // The stale flags come back before every run.
  const double logIn = Fastest(
      [&] {
        if (!game.FindPlayer(lastCaller)) std::abort();
        game.HoldPresence();
        game.StoreLogInAndClearStaleFlags();
      },
      freshFile);

  size_t listed = 0;
  const double rankings = Fastest([&] {
    game.OpenPlayerFile();
    std::vector<soe::PlayerRecord> players = game.ReadAllPlayers();
    game.ClosePlayerFile();
    listed = soe::RankingOrder(std::move(players)).size();
  });

  std::printf("player.dat of %d records (%zu bytes)\n", kRecords, file.size());
  Report("read and rewrite once (baseline of log-in)", readRewrite, readRewrite);
  Report("log-in of the last caller, sweep included", logIn, readRewrite);
  Report("read once (baseline of rankings)", readOnce, readOnce);
  Report("ranking order of every character", rankings, readOnce);
  std::printf("characters listed: %zu\n", listed);

  if (argc > 1) ReportSoePeakMemory(dir, argv[1]);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
