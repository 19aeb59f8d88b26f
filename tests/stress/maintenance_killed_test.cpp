// The nightly pass killed at every step: a child process runs it under
// ptrace and is killed (SIGKILL) at the entry of its first system call,
// then of its second, and so on until it runs to its end. Whatever the
// step, "player.dat" as the next process to lock it sees it (completing
// what the journal holds) is the old file or the complete new one, and the
// retired player's mailbox is gone exactly when the new file is in place.
#include <gtest/gtest.h>

#include <fstream>

#include "game/records/change_journal.h"
#include "maint/daily_maintenance.h"
#include "tests/stress/game_files.h"
#include "tests/stress/killed_at_call.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

// Players for every branch of the pass: revived, counted, retired with
// a mailbox.
std::vector<PlayerRecord> NightPlayers() {
  std::vector<PlayerRecord> players;
  for (int i = 0; i < 6; ++i) {
    PlayerRecord p =
        PlayerRecord::NewCharacter("Night Caller " + std::to_string(i + 1),
                                   "Sleeper" + std::to_string(i + 1), static_cast<int16_t>(i + 1));
    p.LastPlayed = "03-13-2026";
    p.Online = 'N';
    p.DaysAbsent = static_cast<int16_t>(i * 3);  // 12 and 15: one retires
    if (i % 2 == 1) {
      p.Dead = 'Y';
      p.Health = 0;
    }
    players.push_back(p);
  }
  return players;
}

void Restore(const fs::path& gameDir, const std::string& playerFile, const std::string& mailbox) {
  for (const auto& entry : fs::directory_iterator(gameDir))
    if (entry.is_regular_file()) fs::remove(entry.path());
  std::ofstream(gameDir / kPlayerFileName, std::ios::binary) << playerFile;
  std::ofstream(MailboxPath(gameDir, 6), std::ios::binary) << mailbox;
}

void RunPass(const fs::path& gameDir) {
  test::TestClock clock;
  RunMaintenancePass(MaintContext{gameDir, clock});
}

TEST(MaintenanceKilled, AtEveryStepLeavesTheOldOrTheWholeNewPlayerFile) {
  test::ScratchDir scratch;
  const fs::path gameDir = scratch.path() / "game";
  fs::create_directories(gameDir / kMailDirName);
  WritePlayers(gameDir, NightPlayers());
  const std::string before = ReadFileText(gameDir / kPlayerFileName);
  const std::string mailbox = "Sleeper1\r\n 1 \r\n\r\n\r\n\r\nGood night\r\n\r\n\r\n";
  Restore(gameDir, before, mailbox);
  RunPass(gameDir);
  const std::string after = ReadFileText(gameDir / kPlayerFileName);
  ASSERT_NE(after, before);
  ASSERT_EQ(after.size(), 5 * kPlayerRecordSize) << "the sixth player retires";

  int steps = 0;
  for (int stopAt = 1;; ++stopAt) {
    Restore(gameDir, before, mailbox);
    const Traced traced = RunKilledAt([&] { RunPass(gameDir); }, stopAt);
    if (traced == Traced::kNoTrace) GTEST_SKIP() << "ptrace is not allowed here";
    ASSERT_TRUE(fs::exists(gameDir / kPlayerFileName)) << "killed at system call " << stopAt;
    const std::string now = PlayerFileAsNextSeen(gameDir);
    EXPECT_TRUE(now == before || now == after) << "killed at system call " << stopAt;
    EXPECT_EQ(fs::exists(MailboxPath(gameDir, 6)), now == before)
        << "killed at system call " << stopAt;
    if (traced == Traced::kFinished) {
      EXPECT_EQ(now, after);
      break;
    }
    steps = stopAt;
  }
  EXPECT_GT(steps, 5) << "the pass makes more system calls than that";
  RecordProperty("steps", steps);
}

}  // namespace
}  // namespace soe::stress
