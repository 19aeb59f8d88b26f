// Knight battles from the main menu: search, refusal, the fight and what
// both records and the absent player's mailbox hold afterwards.

#include <gtest/gtest.h>

#include "game/battle_updates.h"
#include "game/presence.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

constexpr int kCaller = 0, kLadyAnn = 1;

// The caller (record 1) and three others; "an" matches Lady Ann and
// Anton, never the retired record.
std::vector<PlayerRecord> Cast() {
  PlayerRecord deleted = Character("DELETED", "DELETED", 4);
  return {Character("John Smith", "Sir John", 1), Character("Ann Other", "Lady Ann", 2, 12345),
          deleted, Character("Bob Stone", "Anton", 3)};
}

std::string Mailbox(const GameSession& s, int number) {
  return s.Read("MAIL/m" + std::to_string(number) + ".dat");
}

TEST(KnightBattle, WonBattleTakesTheVictimsShareAndLeavesANote) {
  GameSession s;
  auto cast = Cast();
  cast[kCaller].GearBonus = 100;  // above Lady Ann's: every blow lands
  cast[kLadyAnn].GearBonus = 50;
  cast[kLadyAnn].Health = 90;
  s.WritePlayers(cast);
  s.harness.random.Then(60).Then(50);
  s.Type({"B", "lady\r", "Y", "A", "x"});
  EXPECT_EQ(s.Play(), 0);

  const LocalScreen end = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(end.RowText(5).substr(23, 25), "Your opponent is Lady Ann");
  EXPECT_EQ(end.RowText(10).substr(4, 40), "You hit Lady Ann for a 50% health decrea");
  EXPECT_EQ(end.RowText(12).substr(4, 52), "You have Killed Lady Ann.  You gain 1,235 experience");
  EXPECT_EQ(end.RowText(14).substr(4, 33), "You also are awarded 300 gold    ");
  EXPECT_NE(s.SeenText().find("Sir John' Health: 100    Lady Ann's Health: 30"), std::string::npos);

  const auto players = s.Players();
  const PlayerRecord& me = players[kCaller];
  EXPECT_EQ(me.Gold, 1300);
  EXPECT_EQ(me.Experience, 2235);
  EXPECT_EQ(me.KnightBattles, 1);
  EXPECT_EQ(me.Health, 100);
  EXPECT_EQ(me.Online, 'N');
  const PlayerRecord& ann = players[kLadyAnn];
  EXPECT_EQ(ann.Gold, 700);
  EXPECT_EQ(ann.Experience, 11110);
  EXPECT_EQ(ann.Dead, 'Y');
  EXPECT_EQ(ann.Health, 90);  // left as it was
  EXPECT_EQ(ann.Online, 'N');
  EXPECT_EQ(Mailbox(s, 2),
            "Sir John\r\n 1 \r\n     \r\n     \r\n     \r\n"
            "}Sir John} attacked...and ^killed^ you!\r\n"
            "}Sir John} stole }300} gold!\r\n"
            "And also took }1,235} experience!\r\n");
}

TEST(KnightBattle, LostBattleKillsTheCallerAndPaysTheDefender) {
  GameSession s;
  auto cast = Cast();
  cast[kCaller].Gold = 15;        // loses 5, not 4
  cast[kCaller].Experience = 11;  // loses 1
  cast[kLadyAnn].GearBonus = 100;
  s.WritePlayers(cast);
  s.harness.random.Then(110);
  s.Type({"B", "  ann\r", "\r", "x"});
  EXPECT_EQ(s.Play(), 0);

  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("Lady Ann hits you for a 110% health decrease"), std::string::npos);
  EXPECT_NE(seen.find("You have been Killed by Lady Ann"), std::string::npos);
  EXPECT_NE(seen.find("You lost 5 gold and 1 experience!"), std::string::npos);
  EXPECT_NE(seen.find("You will be able to continue tomorrow"), std::string::npos);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);  // straight out of the game

  const auto players = s.Players();
  const PlayerRecord& me = players[kCaller];
  EXPECT_EQ(me.Health, 0);
  EXPECT_EQ(me.Dead, 'Y');
  EXPECT_EQ(me.Gold, 10);
  EXPECT_EQ(me.Experience, 10);
  EXPECT_EQ(me.KnightBattles, 1);
  EXPECT_EQ(me.Online, 'N');
  const PlayerRecord& ann = players[kLadyAnn];
  EXPECT_EQ(ann.Gold, 1005);
  EXPECT_EQ(ann.Experience, 12346);
  EXPECT_EQ(ann.Dead, 'N');
  EXPECT_EQ(ann.Online, 'N');
  EXPECT_EQ(Mailbox(s, 2),
            "Sir John\r\n 1 \r\n     \r\n     \r\n     \r\n"
            "}Sir John} attacked you...You ^killed^ }Sir John} in self defense!\r\n"
            "You stole }5} rubies!\r\n"
            "You also took }1} experience!\r\n");
}

// A forfeit takes and gives nothing, but the battle of the day is used;
// health lost before it stays lost.
// Two names of 18 letters make the health line longer than the 60
// columns blanked before a row is written again: neither a health that
// lost a digit nor the shorter victory line may leave its tail behind.
TEST(KnightBattle, HealthLineOfLongNamesLeavesNoStaleTail) {
  const struct {
    int secondBlow;
    const char* lastKey;
    const char* row12;
  } cases[] = {
      {40, "F", "    Abcdefghijklmnopqr' Health: 100    Rstuvwxyzabcdefghi's Health: 5"},
      {50, "x", "    You have Killed Rstuvwxyzabcdefghi.  You gain 100 experience"},
  };
  for (const auto& c : cases) {
    GameSession s;
    PlayerRecord me = Character("John Smith", "Abcdefghijklmnopqr", 1);
    me.GearBonus = 100;
    PlayerRecord other = Character("Ann Other", "Rstuvwxyzabcdefghi", 2);
    s.WritePlayers({me, other});
    s.harness.random.Then(55).Then(c.secondBlow);
    s.Type({"B", "rst\r", "Y", "A", c.lastKey});
    EXPECT_EQ(s.Play(), 0);
    EXPECT_EQ(TrimTrailingBlanks(s.ScreenBefore("main.ans", 2).RowText(12)), c.row12);
  }
}

TEST(KnightBattle, ForfeitStillUsesTheBattle) {
  GameSession s;
  auto cast = Cast();
  cast[kLadyAnn].GearBonus = 100;
  s.WritePlayers(cast);
  s.harness.random.Then(30);
  s.Type({"B", "lady\r", "y", "F"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_EQ(s.TimesShown("main.ans"), 2);
  const auto players = s.Players();
  EXPECT_EQ(players[kCaller].KnightBattles, 1);
  EXPECT_EQ(players[kCaller].Health, 70);
  EXPECT_EQ(players[kCaller].Gold, 1000);
  EXPECT_EQ(players[kLadyAnn].Encode(), cast[kLadyAnn].Encode());
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));
}

TEST(KnightBattle, OnlineOrDeadOpponentIsRefusedWithoutUsingABattle) {
  const struct {
    char online, dead;
    const char* message;
  } cases[] = {{'Y', 'N', "Lady Ann is online now...Try later!"},
               {'N', 'Y', "Lady Ann is already dead!"}};
  for (const auto& c : cases) {
    GameSession s;
    auto cast = Cast();
    cast[kLadyAnn].Online = c.online;
    cast[kLadyAnn].Dead = c.dead;
    s.WritePlayers(cast);
    // Lady Ann is really in the game on another node, so the log-in keeps
    // her flag.
    std::filesystem::create_directories(s.harness.dir / kPresenceDirName);
    PresenceLock ladyAnnPlays;
    if (c.online == 'Y') {
      ASSERT_TRUE(ladyAnnPlays.Acquire(PresencePath(s.harness.dir.path(), 2)));
    }
    s.Type({"B", "an\r", "Y", "x"});
    EXPECT_EQ(s.Play(), 0);

    const LocalScreen end = s.ScreenBefore("main.ans", 2);
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(5).substr(23)), c.message);
    EXPECT_EQ(s.SeenText().find("Anton"), std::string::npos) << "offered after the choice";
    const auto players = s.Players();
    EXPECT_EQ(players[kCaller].KnightBattles, 2);
    EXPECT_EQ(players[kLadyAnn].Gold, 1000);
    EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));
    EXPECT_TRUE(s.harness.random.done());
  }
}

TEST(KnightBattle, SearchOffersMatchesInRecordOrderAndNamesWhatWasFound) {
  const struct {
    const char* search;
    std::vector<std::string> keys;
    const char* message;
    std::vector<std::string> offered;
  } cases[] = {
      {"AN", {"N", "n"}, "No one else found by that Name!", {"Lady Ann", "Anton"}},
      {"zz", {}, "No one found by that Name!", {}},
      {"sir", {}, "No one found by that Name!", {}},  // never one's own character
  };
  for (const auto& c : cases) {
    GameSession s;
    s.WritePlayers(Cast());
    std::vector<std::string> keys = {"B", std::string(c.search) + "\r"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back("x");
    s.Type(keys);
    EXPECT_EQ(s.Play(), 0);

    const LocalScreen end = s.ScreenBefore("main.ans", 2);
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(5).substr(23)), c.message) << c.search;
    const std::string seen = s.SeenText();
    size_t at = 0;
    for (const auto& alias : c.offered) {
      at = seen.find("Do you wish to battle " + alias + "? (Y/n)", at);
      EXPECT_NE(at, std::string::npos) << alias;
    }
    EXPECT_EQ(seen.find("DELETED"), std::string::npos);
    EXPECT_EQ(s.Players()[kCaller].KnightBattles, 2);
  }
}

TEST(KnightBattle, NoBattlesLeftShowsTheExhaustedText) {
  GameSession s;
  auto cast = Cast();
  cast[kCaller].KnightBattles = 0;
  s.WritePlayers(cast);
  s.Type({"B", "x"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.TimesShown("battle.ans"), 1);
  EXPECT_EQ(TrimTrailingBlanks(s.ScreenBefore("main.ans", 2).RowText(5).substr(23)),
            "You have exhausted all of your Knight battles today...");
}

// A mailbox that cannot be written ends the game through its error
// handler before the victim's record is touched.
TEST(KnightBattle, UnwritableMailboxLeavesTheVictimAlone) {
  GameSession s;
  auto cast = Cast();
  cast[kCaller].GearBonus = 100;
  s.WritePlayers(cast);
  std::filesystem::remove_all(s.harness.dir / "MAIL");
  s.harness.random.Then(110);
  s.Type({"B", "lady\r", "Y"});
  EXPECT_NE(s.Play(), 0);

  EXPECT_NE(s.Read("sagas.err").find("Sagas of Eld Error: ERROR #"), std::string::npos);
  const PlayerRecord ann = s.Players()[kLadyAnn];
  EXPECT_EQ(ann.Gold, 1000);
  EXPECT_EQ(ann.Dead, 'N');
}

// A winner's gold that would pass 32 bits is the overflow error, before
// either record or the mailbox is written: no gold is wrapped, created or
// destroyed.
TEST(KnightBattle, AWinnersGoldPastThirtyTwoBitsChangesNeitherRecord) {
  const struct {
    const char* what;
    bool callerWins;
  } cases[] = {{"the caller wins", true}, {"the defender wins", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession s;
    auto cast = Cast();
    PlayerRecord& winner = c.callerWins ? cast[kCaller] : cast[kLadyAnn];
    winner.GearBonus = 100;
    winner.Gold = INT32_MAX - 10;
    s.WritePlayers(cast);
    const std::string before = s.Read("player.dat");
    if (c.callerWins)
      s.harness.random.Then(60).Then(50);
    else
      s.harness.random.Then(110);
    s.Type({"B", "lady\r", "Y", "A", "x"});
    EXPECT_EQ(s.Play(), 1);
    EXPECT_NE(s.Read("sagas.err").find("ERROR #6 "), std::string::npos);
    const auto players = s.Players();
    EXPECT_EQ(s.Read("player.dat").substr(kPlayerRecordSize, kPlayerRecordSize),
              before.substr(kPlayerRecordSize, kPlayerRecordSize));
    EXPECT_EQ(players[kCaller].Gold, cast[kCaller].Gold);
    EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));
  }
}

// Between the search and the end of the battle another node or a
// maintenance pass may have changed the record: a record that no longer
// holds the chosen character, or is gone, is not written and gets no note.
TEST(KnightBattle, OpponentWhoseRecordChangedIsLeftAlone) {
  const int16_t recordNumbers[] = {2, 9};
  for (const int16_t recordNumber : recordNumbers) {
    GameSession s;
    auto cast = Cast();
    cast[kLadyAnn] = Character("Newcomer", "Lady Newcomer", 5);
    s.WritePlayers(cast);
    ASSERT_TRUE(s.game.FindPlayer(cast[kCaller].UserName));
    FightState fight;
    fight.opponentName = "Lady Ann";
    fight.opponentRecordNumber = recordNumber;
    fight.opponentUserName = "Ann Other";
    fight.opponentPlayerNumber = 2;

    VictimUpdate(s.game, fight);

    EXPECT_EQ(fight.rewardGold, 0);
    EXPECT_EQ(fight.rewardExperience, 0);
    const auto players = s.Players();
    EXPECT_EQ(players[kLadyAnn].Encode(), cast[kLadyAnn].Encode());
    EXPECT_EQ(players[kCaller].Gold, 1000);
    EXPECT_EQ(s.game.currentPlayer().Online, 'Y');
    EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));
    EXPECT_FALSE(s.harness.dir.Exists("MAIL/m5.dat"));
  }
}

}  // namespace
}  // namespace soe::test
