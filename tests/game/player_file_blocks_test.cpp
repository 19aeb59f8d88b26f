// The log-in's lookup and online sweep over a file of several read blocks:
// the records at the blocks' edges, and nothing but the flags cleared and
// the caller's own record changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/rankings.h"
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
  ASSERT_TRUE(
      otherNode.Acquire(s.harness.dir / "ONLINE" / (std::to_string(stillPlaying) + ".lck")));

  ASSERT_TRUE(s.game.FindPlayer("user 8500"));
  EXPECT_EQ(s.game.currentRecordNumber(), caller);
  s.game.HoldPresence();
  ASSERT_TRUE(s.game.StoreLogInAndClearStaleFlags());

  std::string expected = before;
  for (const int n : stale)
    expected[static_cast<size_t>(n - 1) * kPlayerRecordSize + PlayerRecordView::kOnlineOffset] =
        'N';
  const PlayerRecordBytes own = s.game.currentPlayer().Encode();
  expected.replace(static_cast<size_t>(caller - 1) * kPlayerRecordSize, kPlayerRecordSize,
                   reinterpret_cast<const char*>(own.data()), own.size());
  EXPECT_EQ(s.game.currentPlayer().Online, 'Y');
  EXPECT_EQ(s.Read(kPlayerFileName), expected);
}

// The ranking list over the same many blocks: every listed character once,
// at its place in the file, in the order of a repeated maximum search.
TEST(PlayerFileBlocks, RankingListsEveryBlockInTheRepeatedMaximumOrder) {
  GameSession s;
  std::vector<PlayerRecord> players;
  for (int n = 1; n <= kRecords; ++n) {
    PlayerRecord p = Character("User " + std::to_string(n), "Knight " + std::to_string(n),
                               static_cast<int16_t>(n), (n * 7919) % 600 * 100);
    if (n % 997 == 0) p.Alias = kDeletedName;
    players.push_back(p);
  }
  s.WritePlayers(players);

  PlayerFile file = s.game.OpenPlayerFile();
  const std::vector<RankingEntry> entries = ReadRankedEntries(file);
  file.Close();
  std::vector<size_t> shown;
  for (const uint32_t place : RankingOrder(entries)) shown.push_back(entries[place].position);

  std::vector<size_t> expected;
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].Experience > 0 && !players[i].IsDeleted()) expected.push_back(i);
  std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
    return players[a].Experience != players[b].Experience
               ? players[a].Experience > players[b].Experience
               : a > b;
  });
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace soe::test
