// Log-in and character creation, as whole sessions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// Copies of a name that show the same text once their colour codes are
// drawn: each is the same name and is refused as taken.
TEST(LogIn, NameThatShowsAsAnotherIsTaken) {
  const std::vector<std::string> copies = {"}}victim",  "*}}victim", "vic}}tim",  "}v}ictim",
                                           "%{{VICTIM", "} }victim", "*%|v|ictim"};
  for (const std::string& copy : copies) {
    SCOPED_TRACE(copy);
    GameSession s("Newcomer");
    s.WritePlayers({Character("Ann", "Victim", 1)});
    s.harness.dir.Write("umn.dat", " 2 \r\n");
    s.Type({copy + "\r", " ", "galahad\r", "Y", " ", "Q"});
    EXPECT_EQ(s.Play(), 0);
    EXPECT_NE(s.SeenText().find("That name is already in use here!"), std::string::npos);
    const auto players = s.Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].Alias, "Galahad");
  }
}

// A stored name with colour codes keeps its plain copy out as well.
TEST(LogIn, PlainCopyOfANameWithCodesIsTaken) {
  GameSession s("Newcomer");
  s.WritePlayers({Character("Ann", "}V}ictim", 1)});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"victim\r", " ", "galahad\r", "Y", " ", "Q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("That name is already in use here!"), std::string::npos);
  EXPECT_EQ(s.Players().size(), 2u);
}

// A caller whose name says they are in the game elsewhere: told so, and
// gone with every game file as it was.
TEST(LogIn, CharacterInTheGameOnAnotherNodeIsNotPlayedTwice) {
  GameSession s("John Smith");
  PlayerRecord own = Character("John Smith", "Sir Bob", 1);
  own.LastPlayed = "03-13-2026";
  own.ArenaFights = 0;
  own.Online = 'Y';
  PlayerRecord stale = Character("Ann", "Ann", 2);
  stale.Online = 'Y';
  s.WritePlayers({own, stale});
  s.harness.dir.Write("MAIL/m1.dat", "Ann\r\n2\r\n    \r\n    \r\n    \r\nhi\r\n   \r\n   \r\n");
  std::filesystem::create_directories(s.harness.dir / "ONLINE");
  PresenceLock otherNode;
  ASSERT_TRUE(otherNode.Acquire(s.harness.dir / "ONLINE" / "1.lck"));
  const std::string before = s.Read("player.dat");
  s.Type({" "});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("Your character is already in the game on another node!"),
            std::string::npos);
  EXPECT_EQ(s.TimesShown("main.ans"), 0);
  EXPECT_EQ(s.TimesShown("message.ans"), 0);
  EXPECT_EQ(s.Read("player.dat"), before);
  EXPECT_TRUE(s.harness.dir.Exists("MAIL/m1.dat"));
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m1.tmp"));
}

// Another node that only looks whether the caller is in the game (a battle
// choosing its opponent) holds the presence lock for a moment: the caller
// comes in once it lets go, and is not sent away as playing elsewhere.
TEST(LogIn, AMomentaryLookAtThePresenceLockDoesNotRefuseTheCaller) {
  GameSession s("John Smith");
  PlayerRecord own = Character("John Smith", "Sir Bob", 1);
  own.LastPlayed = "03-13-2026";
  s.WritePlayers({own});
  std::filesystem::create_directories(s.harness.dir / "ONLINE");
  PresenceLock lookingNode;
  ASSERT_TRUE(lookingNode.Acquire(s.harness.dir / "ONLINE" / "1.lck"));
  // It lets go during the first short pause (the opening screen's pauses
  // last seconds).
  s.harness.clock.OnSleep([&](double seconds) {
    if (seconds < 0.5) lookingNode.Release();
  });
  s.Type({" ", "Q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.SeenText().find("Your character is already in the game on another node!"),
            std::string::npos);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
}

// The player file as another program may have grown it: `count` copies of
// one record, numbered 1 up, with `changes` applied to some of them.
std::string PlayerFileOf(int count, const std::function<void(int, PlayerRecord&)>& changes) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * kPlayerRecordSize);
  for (int n = 1; n <= count; ++n) {
    PlayerRecord r = Character("Caller " + std::to_string(n), "Knight " + std::to_string(n),
                               static_cast<int16_t>(std::min(n, 32767)));
    changes(n, r);
    const auto encoded = r.Encode();
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

TEST(LogIn, FullPlayerFileRefusesANewCharacterAndWritesNothing) {
  GameSession s("Newcomer");
  const std::string full = PlayerFileOf(32767, [](int, PlayerRecord&) {});
  s.harness.dir.Write("player.dat", full);
  s.harness.dir.Write("umn.dat", " 100 \r\n");
  s.Type({" "});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("The game is full: there is no room for a new character!"),
            std::string::npos);
  EXPECT_EQ(s.TimesShown("welcome.ans"), 0);
  EXPECT_TRUE(s.Read("player.dat") == full);
  EXPECT_EQ(s.Read("umn.dat"), " 100 \r\n");
}

// Records past the last number the game can address are left alone: the
// players before them play on, and the sysop reads one note about them.
TEST(LogIn, PlayerFilePastTheLastNumberIsPlayedUpToIt) {
  constexpr int kRecords = 32770;
  GameSession s("Caller 5");
  const std::string grown = PlayerFileOf(kRecords, [](int n, PlayerRecord& r) {
    if (n == 5) r.LastPlayed = "03-13-2026";
    if (n > 32760) r.Online = 'Y';  // left by crashed nodes
  });
  s.harness.dir.Write("player.dat", grown);
  s.harness.dir.Write("umn.dat", " 100 \r\n");
  s.Type({"Q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
  const std::string after = s.Read("player.dat");
  ASSERT_EQ(after.size(), grown.size());
  const auto players = s.Players();
  EXPECT_EQ(players[4].LastPlayed, kToday);
  EXPECT_EQ(players[32760].Online, 'N');  // record 32761: swept
  EXPECT_EQ(players[32766].Online, 'N');  // record 32767: the last one addressed
  const size_t past = size_t{32767} * kPlayerRecordSize;
  EXPECT_TRUE(after.compare(past, std::string::npos, grown, past, std::string::npos) == 0);
  const std::string log = s.Read("sagas.err");
  EXPECT_EQ(log,
            "Sagas of Eld Note: player.dat holds 32770 records, those past 32767 are ignored, on "
            "03-14-2026 at " +
                log.substr(log.find(" at ") + 4));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

  // A caller whose record lies past the last number is a new caller, and
  // the file is full.
  GameSession late("Caller 32769");
  late.harness.dir.Write("player.dat", grown);
  late.harness.dir.Write("umn.dat", " 100 \r\n");
  late.Type({" "});
  EXPECT_EQ(late.Play(), 0);
  EXPECT_NE(late.SeenText().find("The game is full"), std::string::npos);
  EXPECT_TRUE(late.Read("player.dat") == grown);
}

// The player file keeps 30 characters of a user name: a longer name could
// pass for another caller's, so it is turned away before anything is read
// or written, whether or not its first 30 characters match.
TEST(LogIn, UserNameLongerThanItsFieldIsTurnedAway) {
  const std::string victim = "Margaret Elizabeth Whitfield12";  // 30 characters
  ASSERT_EQ(victim.size(), 30u);
  const std::vector<std::string> callers = {victim + "x", "Someone With A Very Long Name Indeed"};
  for (const std::string& caller : callers) {
    SCOPED_TRACE(caller);
    GameSession s(caller);
    s.WritePlayers({Character(victim, "Lady Meg", 1)});
    s.harness.dir.Write("umn.dat", " 2 \r\n");
    const std::string before = s.Read("player.dat");
    s.Type({" "});
    EXPECT_EQ(s.Play(), 0);
    EXPECT_NE(s.SeenText().find("Your user name is longer than the 30 characters this game keeps!"),
              std::string::npos);
    EXPECT_EQ(s.TimesShown("main.ans"), 0);
    EXPECT_EQ(s.TimesShown("welcome.ans"), 0);
    EXPECT_EQ(s.Read("player.dat"), before);
    EXPECT_EQ(s.Read("umn.dat"), " 2 \r\n");
  }
  // Thirty characters, trailing blanks aside, are the name itself.
  GameSession exact(victim + "   ");
  exact.WritePlayers({Character(victim, "Lady Meg", 1)});
  exact.Type({"Q"});
  EXPECT_EQ(exact.Play(), 0);
  EXPECT_EQ(exact.TimesShown("main.ans"), 1);
}

}  // namespace
}  // namespace soe::test
