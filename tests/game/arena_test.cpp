// The arena from the main menu: knights.dat, the surprise attack, the
// threshold at 20000 experience, the forfeit and the day's allowance.

#include <gtest/gtest.h>

#include "tests/game/game_session.h"

namespace soe::test {
namespace {

constexpr const char* kKnights =
    "Gawain  Lancelot"
    "Percival"
    "Tristan Galahad Bors    Kay     Bedivere"
    "Gareth  Gaheris Agravain"
    "Mordred Lamorak Pelleas Palamede"
    "Dinadan Lionel  Ector   Yvain   Lucan   ";

void SetUpArena(GameSession& s, PlayerRecord caller, std::string_view knights = kKnights) {
  s.WritePlayers({caller});
  s.harness.dir.Write("knights.dat", knights);
}

// Draws of one arena visit up to the question: the prize, the knight and
// the surprise roll.
void ScriptVisit(ScriptedRandom& random, int experience, int gold, int knight, int surprise) {
  random.Then(experience).Then(gold).Then(knight).Then(surprise);
}

TEST(Arena, SurpriseAttackAtRoll146KillsAtTheFirstBlow) {
  GameSession s;
  SetUpArena(s, Character("John Smith", "Sir John", 1));
  ScriptVisit(s.harness.random, 500, 700, 2, 146);
  s.harness.random.Then(50).Then(10);  // the round's threshold and damage
  s.Type({"I", "Y", "x"});
  EXPECT_EQ(s.Play(), 0);

  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("Your opponent is Lancelot"), std::string::npos);
  EXPECT_NE(seen.find("Lancelot surprises you!"), std::string::npos);
  EXPECT_NE(seen.find("Lancelot hits you for a 100% health decrease!"), std::string::npos);
  EXPECT_NE(seen.find("This is it..."), std::string::npos);
  EXPECT_NE(seen.find("You have been Killed by Lancelot"), std::string::npos);
  EXPECT_NE(seen.find("You lost 300 gold and 100 experience!"), std::string::npos);
  EXPECT_NE(seen.find("You will be able to continue tomorrow"), std::string::npos);
  EXPECT_EQ(seen.find("Health:"), std::string::npos) << "no health line after the killing blow";

  const PlayerRecord me = s.Players()[0];
  EXPECT_EQ(me.Health, 0);
  EXPECT_EQ(me.Dead, 'Y');
  EXPECT_EQ(me.Gold, 700);
  EXPECT_EQ(me.Experience, 900);
  EXPECT_EQ(me.ArenaFights, 29);
  EXPECT_EQ(me.Online, 'N');
}

// The death is stored before the pause: a caller who sits out the pause
// until the keyboard timeout ends the call does not keep life and gold.
TEST(Arena, DeathIsStoredBeforeThePause) {
  GameSession s;
  SetUpArena(s, Character("John Smith", "Sir John", 1));
  ScriptVisit(s.harness.random, 500, 700, 2, 146);
  s.harness.random.Then(50).Then(10);
  s.harness.caller.SetHangUpWhenDone(false);
  s.Type({"I", "Y"});
  s.Play();  // ends on the keyboard timeout, without the quit path

  const PlayerRecord me = s.Players()[0];
  EXPECT_EQ(me.Dead, 'Y');
  EXPECT_EQ(me.Health, 0);
  EXPECT_EQ(me.Gold, 700);
  EXPECT_EQ(me.Experience, 900);
}

// Below 20000 experience the player lands every blow; the last fight of
// the day won, the next visit finds the welcome exhausted.
TEST(Arena, BelowTwentyThousandExperienceThePlayerCannotMiss) {
  PlayerRecord caller = Character("John Smith", "Sir John", 1, 19999);
  caller.ArenaFights = 1;
  GameSession s;
  SetUpArena(s, caller);
  ScriptVisit(s.harness.random, 500, 700, 8, 1);  // Bedivere, an 8-letter name
  s.harness.random.Then(100).Then(60).Then(100).Then(60);
  s.harness.random.Then(1).Then(1);     // the next visit's prize
  s.Type({"I", "\r", "\r", "x", "x"});  // Enter battles, Enter attacks
  EXPECT_EQ(s.Play(), 0);

  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("Sir John' Health: 100    Bedivere's Health: 40"), std::string::npos);
  EXPECT_NE(seen.find("(A)ttack Bedivere"), std::string::npos);
  EXPECT_NE(seen.find("(F)orefit Match"), std::string::npos);
  EXPECT_NE(seen.find("Your Choice(A,F)[A]:"), std::string::npos);
  EXPECT_NE(seen.find("Do battle with Bedivere? (Y/n)"), std::string::npos);
  EXPECT_NE(seen.find("You have Killed Bedivere.  You gain 500 experience"), std::string::npos);
  EXPECT_NE(seen.find("You also are awarded 700 gold"), std::string::npos);
  EXPECT_EQ(s.TimesShown("arena.ans"), 2);
  EXPECT_EQ(TrimTrailingBlanks(s.ScreenBefore("main.ans", 2).RowText(8).substr(4)),
            "You have exhausted your welcome in the Arena today...");

  const PlayerRecord me = s.Players()[0];
  EXPECT_EQ(me.Experience, 20499);
  EXPECT_EQ(me.Gold, 1700);
  EXPECT_EQ(me.Health, 100);
  EXPECT_EQ(me.ArenaFights, 0);
}

// From 20000 on the blow lands only when the gear bonus reaches
// level x k + 5; a forfeit then gives and takes nothing but uses the fight.
TEST(Arena, AtTwentyThousandExperienceTheLevelFormulaDecidesAndForfeitCosts) {
  GameSession s;
  SetUpArena(s, Character("John Smith", "Sir John", 1, 20000));
  ScriptVisit(s.harness.random, 500, 700, 1, 1);
  s.harness.random.Then(1).Then(30);
  ScriptVisit(s.harness.random, 1, 1, 1, 1);
  s.Type({"I", "Y", "F", "N"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_NE(s.SeenText().find("Gawain hits you for a 30% health decrease"), std::string::npos);
  EXPECT_EQ(s.TimesShown("arena.ans"), 2);
  const PlayerRecord me = s.Players()[0];
  EXPECT_EQ(me.Health, 70);
  EXPECT_EQ(me.Experience, 20000);
  EXPECT_EQ(me.Gold, 1000);
  EXPECT_EQ(me.ArenaFights, 29);  // the forfeited fight; declining cost none
}

TEST(Arena, AShortKnightsFileDrawsAmongItsNames) {
  GameSession s;
  SetUpArena(s, Character("John Smith", "Sir John", 1), "Gawain  Kay     Bors    ");
  ScriptVisit(s.harness.random, 1, 1, 3, 1);
  s.Type({"I", "N"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("Do battle with Bors? (Y/n)"), std::string::npos);
  EXPECT_EQ(s.Players()[0].ArenaFights, 30);
}

TEST(Arena, MissingOrEmptyKnightsFileGoesToTheErrorHandler) {
  const struct {
    bool present;
    const char* logged;
  } cases[] = {{false, "ERROR #53 "}, {true, "ERROR #62 "}};
  for (const auto& c : cases) {
    GameSession s;
    s.WritePlayers({Character("John Smith", "Sir John", 1)});
    if (c.present) s.harness.dir.Write("knights.dat", "");
    s.harness.random.Then(1).Then(1);
    s.Type({"I"});
    EXPECT_EQ(s.Play(), 1);
    EXPECT_NE(s.Read("sagas.err").find(c.logged), std::string::npos) << s.Read("sagas.err");
  }
}

}  // namespace
}  // namespace soe::test
