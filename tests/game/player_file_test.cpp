// The player-file operations on their own, over a scratch game directory.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "game/umn_counter.h"
#include "platform/run_time_error.h"
#include "tests/game/game_session.h"
#include "tests/support/error_number.h"

namespace soe::test {
namespace {

struct PlayerFileTest : ::testing::Test {
  GameSession s;
  Game& game = s.game;
};

TEST_F(PlayerFileTest, WritingBeyondTheRecordAfterTheLastIsBadRecordNumber) {
  s.WritePlayers({Character("Ann", "Ann", 1)});
  const PlayerRecord bert = Character("Bert", "Bert", 2);
  PlayerFile file = game.OpenPlayerFile();
  EXPECT_EQ(ErrorNumberOf([&] { file.Write(3, bert); }), 63);
  EXPECT_EQ(ErrorNumberOf([&] { file.Write(0, bert); }), 63);
  file.Write(2, bert);  // the record after the last appends
  file.Close();
  EXPECT_EQ(s.Players().size(), 2u);
  EXPECT_EQ(s.Read(kPlayerFileName).size(), 2 * kPlayerRecordSize);
}

// An operation on the file while it is closed is the run-time error of a
// file number that names no open file, never a read through nothing.
TEST_F(PlayerFileTest, UsingTheClosedFileIsBadFileNumber) {
  s.WritePlayers({Character("Ann", "Ann", 1)});
  PlayerFile file = game.OpenPlayerFile();
  file.Close();
  const std::vector<std::pair<std::string, std::function<void()>>> uses = {
      {"scan", [&] { file.Scan([](int, std::span<const uint8_t>) { return true; }); }},
      {"scan blocks", [&] { file.ScanBlocks([](int, std::span<const uint8_t>) { return true; }); }},
      {"read all", [&] { file.ReadAll(); }},
      {"read", [&] { file.Read(1); }},
      {"write", [&] { file.Write(1, game.currentPlayer()); }},
  };
  for (const auto& [name, use] : uses) EXPECT_EQ(ErrorNumberOf(use), 52) << name;
}

// The bytes of an incomplete last record are not a record; the next one
// is written over them.
TEST_F(PlayerFileTest, PartialLastRecordIsInvisibleAndOverwrittenByTheNextAppend) {
  s.WritePlayers({Character("Ann", "Ann", 1)});
  std::string bytes = s.Read(kPlayerFileName) + std::string(50, 'x');
  s.harness.dir.Write(kPlayerFileName, bytes);
  {
    PlayerFile file = game.OpenPlayerFile();
    EXPECT_EQ(file.Count(), 1);
    file.Close();
  }
  {
    PlayerFile file = game.OpenPlayerFile();
    file.Write(file.Count() + 1, Character("Bert", "Bert", 2));
    file.Close();
  }
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Alias, "Ann");
  EXPECT_EQ(players[1].Alias, "Bert");
  EXPECT_EQ(s.Read(kPlayerFileName).size(), 2 * kPlayerRecordSize);
}

TEST_F(PlayerFileTest, FindPlayerMatchesWholeNamesOnly) {
  const std::vector<PlayerRecord> players = {
      Character("JOHN SMITH", "Smithy", 1), Character("DELETED", "DELETED", 2),
      Character("john", "Jack", 3), Character(std::string(30, 'A'), "Long", 4)};
  const struct {
    std::string caller;
    int expectedRecord;  // 0 = not found
  } cases[] = {
      {"JOHN", 3},
      {"john  ", 3},
      {"John Smith", 1},
      {"SMITH", 0},
      {"", 0},
      {"   ", 0},
      {"Deleted", 0},
      {std::string(35, 'a'), 4},
      {std::string(29, 'A'), 0},
  };
  for (const auto& c : cases) {
    GameSession fresh;  // no record found yet
    fresh.WritePlayers(players);
    EXPECT_EQ(fresh.game.FindPlayer(c.caller), c.expectedRecord != 0) << "[" << c.caller << "]";
    EXPECT_EQ(fresh.game.currentRecordNumber(), c.expectedRecord) << "[" << c.caller << "]";
  }
}

TEST_F(PlayerFileTest, FindPlayerResetsOnlyOnAnotherDayAndLeavesTheFileAlone) {
  PlayerRecord today = Character("Ann", "Ann", 1);
  today.Health = 0;
  PlayerRecord future = Character("Bert", "Bert", 2);
  future.LastPlayed = "12-31-2030";  // the clock was set back
  future.Health = 5;
  s.WritePlayers({today, future});
  const std::string before = s.Read(kPlayerFileName);

  ASSERT_TRUE(game.FindPlayer("ann"));
  EXPECT_EQ(game.currentPlayer().Health, 0);
  EXPECT_EQ(game.currentPlayer().Online, 'Y');
  ASSERT_TRUE(game.FindPlayer("BERT"));
  EXPECT_EQ(game.currentPlayer().Health, 100);
  EXPECT_EQ(game.currentPlayer().LastPlayed, kToday);
  EXPECT_EQ(s.Read(kPlayerFileName), before);
}

TEST_F(PlayerFileTest, AliasTakenIsEqualityWithoutCaseOrTrailingBlanks) {
  s.WritePlayers({Character("Ann", "Sir Bob", 1)});
  EXPECT_TRUE(game.AliasTaken("SIR BOB"));
  EXPECT_TRUE(game.AliasTaken("sir bob   "));
  EXPECT_FALSE(game.AliasTaken("Bob"));
  EXPECT_FALSE(game.AliasTaken("Sir Bobby"));
  EXPECT_TRUE(game.AliasTaken("dElEtEd"));
}

// Stored names are compared as they show: blanks around them and colour
// codes in them do not make another name.
TEST_F(PlayerFileTest, AliasTakenComparesStoredNamesAsTheyShow) {
  const struct {
    const char* stored;
    const char* chosen;
    bool taken;
  } cases[] = {
      {"  Sir Bob", "Sir Bob", true},       {"}S}ir Bob", "sir bob", true},
      {"Sir }Bob}", "Sir Bob", true},       {"  Sir Bob", "Sir Bo", false},
      {"                  ", "Bob", false}, {"Sir Bob", "Sir Bob X", false},
  };
  for (const auto& c : cases) {
    s.WritePlayers({Character("Ann", c.stored, 1)});
    EXPECT_EQ(game.AliasTaken(c.chosen), c.taken) << "[" << c.stored << "] [" << c.chosen << "]";
  }
}

// Odd flag bytes and numbers out of range go back unchanged: nothing is
// lost or shifted by a save of another record.
TEST_F(PlayerFileTest, OddRecordsSurviveAnotherPlayersSave) {
  PlayerRecord odd = Character("Ann", "Ann", -5);
  odd.Online = 'Q';
  odd.Dead = '\0';
  odd.Level = -300;
  s.WritePlayers({odd, Character("Bert", "Bert", 2)});
  const std::string oddBytes = s.Read(kPlayerFileName).substr(0, kPlayerRecordSize);
  ASSERT_TRUE(game.FindPlayer("Bert"));
  game.SaveCurrentPlayer();
  EXPECT_EQ(s.Read(kPlayerFileName).substr(0, kPlayerRecordSize), oddBytes);
}

// The menu's save of a player who changed nothing leaves the file
// untouched (no write, no sync); a record another node changed meanwhile
// is still written over, as every save does.
TEST_F(PlayerFileTest, ASaveThatChangesNothingWritesNothing) {
  s.WritePlayers({Character("Ann", "Ann", 1)});
  ASSERT_TRUE(game.FindPlayer("Ann"));
  game.SaveCurrentPlayer();
  const std::string saved = s.Read(kPlayerFileName);
  const auto path = s.harness.dir / kPlayerFileName;
  const auto writtenAt = std::filesystem::last_write_time(path);
  game.SaveCurrentPlayer();
  EXPECT_EQ(std::filesystem::last_write_time(path), writtenAt);

  PlayerRecord changedElsewhere = game.currentPlayer();
  changedElsewhere.Gold = 5;
  s.WritePlayers({changedElsewhere});
  game.SaveCurrentPlayer();
  EXPECT_EQ(s.Read(kPlayerFileName), saved);
}

TEST(UmnCounter, ReadsAndWritesTheOneLineFormat) {
  EXPECT_EQ(EncodeCounter(7), " 7 \r\n");
  EXPECT_EQ(ParseCounter(" 7 \r\n"), std::optional<int16_t>(7));
  EXPECT_EQ(ParseCounter("12"), std::optional<int16_t>(12));
  EXPECT_EQ(ParseCounter("   123   \r\n"), std::optional<int16_t>(123));
  EXPECT_EQ(ParseCounter(""), std::nullopt);
  EXPECT_EQ(ParseCounter(" \r\n"), std::nullopt);
  EXPECT_EQ(ParseCounter("abc"), std::nullopt);
  EXPECT_EQ(ParseCounter("99999"), std::nullopt);
}

TEST(UmnCounter, CreatingNeverReplacesAnExistingCounter) {
  ScratchDir dir;
  EXPECT_TRUE(CreateCounterIfMissing(dir.path(), 1));
  EXPECT_FALSE(CreateCounterIfMissing(dir.path(), 5));
  EXPECT_EQ(dir.Read(kCounterFileName), " 1 \r\n");
}

// Two nodes handing out numbers at the same time never hand out the same
// one.
TEST(UmnCounter, TwoNodesTakingNumbersAtOnceGetDifferentNumbers) {
  ScratchDir dir;
  ASSERT_TRUE(CreateCounterIfMissing(dir.path(), 1));
  constexpr int kEach = 100;
  std::vector<int16_t> taken[2];
  auto node = [&](int i) {
    TestClock clock;
    ShareRetry retry{1000000, 0};
    for (int k = 0; k < kEach; ++k)
      taken[i].push_back(TakeNextPlayerNumber(dir.path(), retry, clock));
  };
  std::thread one(node, 0), two(node, 1);
  one.join();
  two.join();
  std::set<int16_t> all(taken[0].begin(), taken[0].end());
  all.insert(taken[1].begin(), taken[1].end());
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kEach);
  EXPECT_EQ(dir.Read(kCounterFileName), EncodeCounter(2 * kEach + 1));
}

TEST(UmnCounter, AnUnreadableCounterIsARunTimeError) {
  ScratchDir dir;
  dir.Write(kCounterFileName, "");
  TestClock clock;
  EXPECT_EQ(ErrorNumberOf([&] { TakeNextPlayerNumber(dir.path(), ShareRetry{}, clock); }), 62);
  EXPECT_EQ(dir.Read(kCounterFileName), "");
}

}  // namespace
}  // namespace soe::test
