// The log-in's lookup and online sweep over a file of several read blocks:
// the records at the blocks' edges, and nothing but the flags cleared and
// the caller's own record changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/shared_file.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

constexpr int kRecords = 9000;  // past two whole blocks of the scans

TEST(PlayerFileBlocks, LogInSweepClearsOnlyStaleFlagsAcrossBlockEdges) {
  GameSession s;
  const std::set<int> stale = {1, 4096, 4097, 5000, 8192, 8193, 9000};
  const int stillPlaying = 4098;  // its node holds the presence lock
  const int caller = 8500;        // inside the span of the last block's writes
  std::vector<PlayerRecord> players;
  for (int n = 1; n <= kRecords; ++n) {
    // "USER 850" and "USER 85" share the caller's first letters.
    PlayerRecord p = Character("USER " + std::to_string(n), "Knight " + std::to_string(n),
                               static_cast<int16_t>(n));
    p.Online = stale.count(n) != 0 || n == stillPlaying ? 'Y' : 'N';
    players.push_back(p);
  }
  s.WritePlayers(players);
  const std::string before = s.Read(kPlayerFileName);
  std::filesystem::create_directories(s.harness.dir / "ONLINE");
  PresenceLock otherNode;
  ASSERT_TRUE(otherNode.Acquire(s.harness.dir / "ONLINE" / (std::to_string(stillPlaying) + ".lck")));

  ASSERT_TRUE(s.game.FindPlayer("user 8500"));
  EXPECT_EQ(s.game.CurrentRecord, caller);
  s.game.HoldPresence();
  ASSERT_TRUE(s.game.StoreLogInAndClearStaleFlags());

  std::string expected = before;
  for (const int n : stale)
    expected[static_cast<size_t>(n - 1) * kPlayerRecordSize + PlayerRecordView::kOnlineOffset] = 'N';
  const PlayerRecordBytes own = s.game.record.Encode();
  expected.replace(static_cast<size_t>(caller - 1) * kPlayerRecordSize, kPlayerRecordSize,
                   reinterpret_cast<const char*>(own.data()), own.size());
  EXPECT_EQ(s.game.record.Online, 'Y');
  EXPECT_EQ(s.Read(kPlayerFileName), expected);
}

}  // namespace
}  // namespace soe::test
