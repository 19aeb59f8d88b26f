// Log-in and character creation, as whole sessions.

#include <gtest/gtest.h>

#include "game/umn_counter.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

TEST(LogIn, FirstCallerEverCreatesRecordOneWithNumberOne) {
  GameSession s("John Smith");
  s.Type({"sir bob\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);

  const auto players = s.Players();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].UserName, "John Smith");
  EXPECT_EQ(players[0].Alias, "Sir Bob");
  EXPECT_EQ(players[0].PlayerNumber, 1);
  EXPECT_EQ(players[0].LastPlayed, kToday);  // the reset ran at the re-lookup
  EXPECT_EQ(players[0].Experience, 1000);
  EXPECT_EQ(players[0].Online, 'N');
  EXPECT_EQ(s.Read("umn.dat"), " 2 \r\n");

  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("Sir Bob is the name you want? (Y/N)"), std::string::npos);
  EXPECT_EQ(s.TimesShown("welcome.ans"), 1);
  EXPECT_EQ(s.TimesShown("instruct.ans"), 1);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
}

TEST(LogIn, KnownCallerOnANewDayHasTheResetStoredBeforeTheMenu) {
  GameSession s("john smith");
  PlayerRecord old = Character("JOHN SMITH", "Sir Bob", 4, 5000);
  old.LastPlayed = "03-13-2026";
  old.Health = 0;
  old.Dead = 'Y';
  old.HadDrink = old.PlayedDice = old.PlayedHiLo = 'Y';
  old.KnightBattles = 0;
  old.ArenaFights = 0;
  old.DaysAbsent = 3;
  old.Gold = 77;
  s.WritePlayers({Character("Ann", "Ann", 1), old});
  s.harness.caller.SetHangUpWhenDone(false);  // silent at the menu until the framework times out
  s.Type({});
  // What the file holds while the menu waits for the first key.
  std::vector<PlayerRecord> players;
  s.harness.caller.Do([&] { players = s.Players(); }, 30);
  s.Play();

  ASSERT_EQ(players.size(), 2u);
  const PlayerRecord& p = players[1];
  EXPECT_EQ(p.LastPlayed, kToday);
  EXPECT_EQ(p.Health, 100);
  EXPECT_EQ(p.Dead, 'N');
  EXPECT_EQ(p.HadDrink, 'N');
  EXPECT_EQ(p.PlayedDice, 'N');
  EXPECT_EQ(p.PlayedHiLo, 'N');
  EXPECT_EQ(p.KnightBattles, 2);
  EXPECT_EQ(p.ArenaFights, 30);
  EXPECT_EQ(p.DaysAbsent, 0);
  EXPECT_EQ(p.Gold, 77);
  EXPECT_EQ(p.Experience, 5000);
  EXPECT_EQ(p.Online, 'Y');  // the menu was on screen when the call ended
  EXPECT_EQ(s.TimesShown("welcome.ans"), 0);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
}

TEST(LogIn, CallerKilledTodayIsTurnedAwayWithTheDeadScreen) {
  GameSession s("John Smith");
  PlayerRecord dead = Character("John Smith", "Sir Bob", 1);
  dead.Dead = 'Y';
  dead.Health = 0;
  s.WritePlayers({dead});
  s.Type({" "});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.TimesShown("dead.ans"), 1);
  EXPECT_EQ(s.TimesShown("main.ans"), 0);
  const auto players = s.Players();
  EXPECT_EQ(players[0].Online, 'N');
  EXPECT_EQ(players[0].Dead, 'Y');
}

TEST(LogIn, NameInUseInAnotherCaseIsRefusedAndAnotherIsAsked) {
  GameSession s("Newcomer");
  s.WritePlayers({Character("Ann", "Sir Bob", 1)});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"SIR BOB  \r", " ", "lancelot\r", "x", "n", "galahad\r", "Y", " ", "Q"});
  EXPECT_EQ(s.Play(), 0);

  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("That name is already in use here!"), std::string::npos);
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Alias, "Galahad");
  EXPECT_EQ(players[1].UserName, "Newcomer");
  EXPECT_EQ(players[1].PlayerNumber, 2);
  EXPECT_EQ(s.Read("umn.dat"), " 3 \r\n");
}

// A name typed after blanks is the same name: it is taken, and a free
// one is stored without them.
TEST(LogIn, NameTypedAfterBlanksIsTheSameName) {
  GameSession s("Newcomer");
  s.WritePlayers({Character("Ann", "Sir Bob", 1)});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"  sir bob\r", " ", "  galahad\r", "Y", " ", "Q"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_NE(s.SeenText().find("That name is already in use here!"), std::string::npos);
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Alias, "Galahad");
}

TEST(LogIn, JohnDoesNotPlayJohnSmithsCharacter) {
  GameSession s("JOHN");
  s.WritePlayers({Character("JOHN SMITH", "Smithy", 1)});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"Johnny\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Alias, "Smithy");
  EXPECT_EQ(players[0].Online, 'N');
  EXPECT_EQ(players[1].UserName, "JOHN");
  EXPECT_EQ(players[1].Alias, "Johnny");
}

// A caller whose BBS name is "Deleted" must not take over a retired
// record, and "DELETED" in any case is not a name to choose.
TEST(LogIn, RetiredRecordsAreNeverMatchedNorTheirNameChosen) {
  GameSession s("Deleted");
  PlayerRecord retired = Character("DELETED", "DELETED", 1, 9000);
  s.WritePlayers({retired});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"deleted\r", " ", "Rowan\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Experience, 9000);
  EXPECT_EQ(players[1].Alias, "Rowan");
  EXPECT_EQ(players[1].UserName, "Deleted");
  EXPECT_EQ(players[1].Online, 'N');  // found again after creation, and quit
  EXPECT_NE(s.SeenText().find("That name is already in use here!"), std::string::npos);
}

TEST(LogIn, BlankNameIsAskedAgain) {
  GameSession s("Newcomer");
  s.Type({"   \r", "Ivo\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  ASSERT_EQ(s.Players().size(), 1u);
  EXPECT_EQ(s.Players()[0].Alias, "Ivo");
}

// Only records whose player is not in the game on some node lose their
// Online flag at a log-in.
TEST(LogIn, OnlineSweepKeepsPlayersWhoseNodeHoldsTheirPresence) {
  GameSession s("Cara");
  PlayerRecord crashed = Character("Ann", "Ann", 1);
  crashed.Online = 'Y';
  PlayerRecord playing = Character("Bert", "Bert", 2);
  playing.Online = 'Y';
  s.WritePlayers({crashed, playing, Character("Cara", "Cara", 3)});
  std::filesystem::create_directories(s.harness.dir / "ONLINE");
  PresenceLock otherNode;
  ASSERT_TRUE(otherNode.Acquire(s.harness.dir / "ONLINE" / "2.lck"));
  s.harness.caller.SetHangUpWhenDone(false);
  s.Type({});
  s.Play();
  const auto players = s.Players();
  EXPECT_EQ(players[0].Online, 'N');
  EXPECT_EQ(players[1].Online, 'Y');
  EXPECT_EQ(players[2].Online, 'N');  // the time-out ends Cara's visit through the quit
}

// The presence file names the node that plays the player, for the sysop's
// list of who plays where.
TEST(LogIn, PresenceFileNamesTheNode) {
  GameSession s("Cara");
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Cara", "Cara", 3)});
  s.harness.caller.SetHangUpWhenDone(false);
  s.Type({});
  s.Play();
  EXPECT_EQ(s.Read("ONLINE/3.lck"), "1\n");
  EXPECT_FALSE(s.harness.dir.Exists("ONLINE/1.lck"));
}

TEST(LogIn, CounterMissingAtStartIsCreatedAfterTheHighestNumber) {
  GameSession s("Cara");
  s.WritePlayers({Character("Ann", "Ann", 3), Character("Bert", "Bert", 7)});
  s.Type({"Cara\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Players().back().PlayerNumber, 8);
  EXPECT_EQ(s.Read("umn.dat"), " 9 \r\n");
}

TEST(LogIn, ExistingCounterIsLeftAlone) {
  GameSession s("Cara");
  s.harness.dir.Write("umn.dat", " 40 \r\n");
  s.Type({"Cara\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Players().back().PlayerNumber, 40);
  EXPECT_EQ(s.Read("umn.dat"), " 41 \r\n");
}

}  // namespace
}  // namespace soe::test
