// The player editor's changes killed at every step: a child process makes
// one change under ptrace and is killed (SIGKILL) at the entry of its
// first system call, then of its second, and so on until it runs to its
// end. Whatever the step, "player.dat" as the next process to lock it sees
// it (completing what the journal holds) is the old file or the changed
// one, and a retired player's mailbox is gone exactly with the player.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "game/records/change_journal.h"
#include "maint/player_editor.h"
#include "tests/stress/game_files.h"
#include "tests/stress/killed_at_call.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

constexpr int kRetiredNumber = 2;

std::vector<PlayerRecord> Players(char firstOnline) {
  std::vector<PlayerRecord> players;
  for (int i = 0; i < 3; ++i) {
    PlayerRecord p =
        PlayerRecord::NewCharacter("Caller " + std::to_string(i + 1),
                                   "Knight" + std::to_string(i + 1), static_cast<int16_t>(i + 1));
    p.Online = i == 0 ? firstOnline : 'N';
    players.push_back(p);
  }
  return players;
}

void Restore(const fs::path& gameDir, const std::string& playerFile) {
  for (const auto& entry : fs::directory_iterator(gameDir))
    if (entry.is_regular_file()) fs::remove(entry.path());
  for (const auto& entry : fs::directory_iterator(gameDir / kMailDirName)) fs::remove(entry.path());
  std::ofstream(gameDir / kPlayerFileName, std::ios::binary) << playerFile;
  std::ofstream(MailboxPath(gameDir, kRetiredNumber), std::ios::binary)
      << "Knight1\r\n1\r\n    \r\n    \r\n    \r\nFarewell\r\n   \r\n   \r\n";
}

struct Change {
  const char* name;
  char firstOnline;  // "Y": someone is online, a retired record stays
  bool retires;
  std::function<void(const MaintContext&)> make;
};

const PlayerKey kKnight2{"knight2", std::nullopt};
const FieldChange kGold{FindEditableField("gold"), 5000};

const Change kChanges[] = {
    {"gold", 'N', false,
     [](const MaintContext& c) {
       ChangePlayer(c, kKnight2, {&kGold, 1});
     }},
    {"retired and dropped", 'N', true, [](const MaintContext& c) { RetirePlayer(c, kKnight2); }},
    {"retired and kept", 'Y', true, [](const MaintContext& c) { RetirePlayer(c, kKnight2); }},
};

TEST(EditorKilled, AtEveryStepLeavesTheOldOrTheWholeChange) {
  test::ScratchDir scratch;
  const fs::path gameDir = scratch.path() / "game";
  fs::create_directories(gameDir / kMailDirName);
  const auto make = [&](const Change& change) {
    test::TestClock clock;
    change.make(MaintContext{gameDir, clock});
  };
  for (const Change& change : kChanges) {
    WritePlayers(gameDir, Players(change.firstOnline));
    const std::string before = ReadFileText(gameDir / kPlayerFileName);
    Restore(gameDir, before);
    make(change);
    const std::string after = ReadFileText(gameDir / kPlayerFileName);
    ASSERT_NE(after, before) << change.name;

    int steps = 0;
    for (int stopAt = 1;; ++stopAt) {
      Restore(gameDir, before);
      const Traced traced = RunKilledAt([&] { make(change); }, stopAt);
      if (traced == Traced::kNoTrace) GTEST_SKIP() << "ptrace is not allowed here";
      const std::string now = PlayerFileAsNextSeen(gameDir);
      EXPECT_TRUE(now == before || now == after) << change.name << ", killed at call " << stopAt;
      if (change.retires) {
        EXPECT_EQ(fs::exists(MailboxPath(gameDir, kRetiredNumber)), now == before)
            << change.name << ", killed at call " << stopAt;
      }
      if (traced == Traced::kFinished) {
        EXPECT_EQ(now, after) << change.name;
        break;
      }
      steps = stopAt;
    }
    EXPECT_GT(steps, 5) << change.name << ": the change makes more system calls than that";
  }
}

}  // namespace
}  // namespace soe::stress
