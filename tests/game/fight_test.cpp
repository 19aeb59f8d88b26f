// The fight engine's rounds on a FightState alone, without a screen.

#include "game/fight.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_random.h"

namespace soe {
namespace {

using test::ScriptedRandom;

// Starts from a fresh character, whose health is 100, and sets just the three values that decide
// who lands the blow.
PlayerRecord Fighter(int32_t experience, int16_t level = 1, int16_t gearBonus = 0) {
  PlayerRecord p = PlayerRecord::NewCharacter("John Smith", "Sir John", 1);
  p.Experience = experience;
  p.Level = level;
  p.GearBonus = gearBonus;
  return p;
}

// hitThreshold is left unset because an arena round works it out from the player's experience. The
// default roll of 1 gives an ordinary exchange of blows.
FightState Arena(int16_t surpriseRoll = 1) {
  FightState f;
  f.fightKind = FightKind::kArenaFight;
  f.opponentName = "Gawain";
  f.opponentHealth = 100;
  f.surpriseRoll = surpriseRoll;
  return f;
}

// The damage draw of 7 is still consumed, but the surprise overrides it: the report says 100 and
// health drops straight to 0. At 1000 experience the player could not have missed in an ordinary
// round.
TEST(ResolveRound, SurpriseAttackKillsAtTheFirstBlow) {
  ScriptedRandom random;
  random.Then(50).Then(7);  // threshold k, damage
  FightState fight = Arena(kSurpriseAttackRoll);
  PlayerRecord player = Fighter(1000);
  const RoundReport r = ResolveRound(fight, player, random);
  EXPECT_EQ(r.end, RoundEnd::kPlayerFell);
  EXPECT_EQ(player.Health, 0);
  EXPECT_EQ(fight.opponentHealth, 100);
  EXPECT_EQ(r.row8, "}Gawain} surprises you!");
  EXPECT_EQ(r.row10, "}Gawain} hits you for a }100}% health ^decrease^!");
  EXPECT_EQ(random.reseeds(), 2);  // each draw on a fresh seed
}

// The threshold is set beforehand here, so the round takes a single draw, the damage. Experience
// 1000 plus gear 0 equals the threshold of 1000, which is enough to hit, and 100 - 110 leaves -10.
TEST(ResolveRound, KnightBattleNeverSurprisesWhateverTheRoll) {
  ScriptedRandom random;
  random.Then(110);
  FightState fight;
  fight.opponentName = "Lady Ann";
  fight.opponentHealth = 100;
  fight.surpriseRoll = kSurpriseAttackRoll;
  fight.hitThreshold = 1000;
  PlayerRecord player = Fighter(1000);
  const RoundReport r = ResolveRound(fight, player, random);
  EXPECT_EQ(r.end, RoundEnd::kOpponentFell);
  EXPECT_EQ(fight.opponentHealth, -10);  // health is not clamped
  EXPECT_EQ(r.row10, "You hit }Lady Ann} for a }110}% health ^decrease^");
}

// Below 20000 experience the arena threshold is experience - 10 and the
// player cannot miss; from 20000 on it is experience + level x k + 5.
TEST(ResolveRound, ArenaThresholdChangesAtTwentyThousandExperience) {
  {
    // The draw of 100 is used up although this branch ignores it. Level 9 tells the formulas
    // apart: the upper one would give 19999 + 9 x 100 + 5 = 20904, and the player would miss.
    ScriptedRandom random;
    random.Then(100).Then(30);
    FightState fight = Arena();
    PlayerRecord player = Fighter(19999, 9);
    const RoundReport r = ResolveRound(fight, player, random);
    EXPECT_EQ(fight.hitThreshold, 19989);
    EXPECT_EQ(fight.opponentHealth, 70);
    EXPECT_EQ(player.Health, 100);
    EXPECT_EQ(r.row8, "}Gawain} misses you entirely!");
  }
  {
    ScriptedRandom random;
    random.Then(1).Then(30);
    FightState fight = Arena();
    PlayerRecord player = Fighter(20000, 1, 5);  // 20005 < 20000 + 1 + 5
    const RoundReport r = ResolveRound(fight, player, random);
    EXPECT_EQ(fight.thresholdBonus, 6);
    EXPECT_EQ(fight.hitThreshold, 20006);
    EXPECT_EQ(player.Health, 70);
    EXPECT_EQ(fight.opponentHealth, 100);
    EXPECT_EQ(r.row8, "}Gawain} hits you for a }30}% health ^decrease^");
    EXPECT_EQ(r.row10, "You miss }Gawain} entirely!");
  }
  {
    // One more point of gear than in the case above makes 20006 against a threshold of 20006. A
    // tie goes to the player, so the opponent drops from 100 to 70.
    ScriptedRandom random;
    random.Then(1).Then(30);
    FightState fight = Arena();
    PlayerRecord player = Fighter(20000, 1, 6);  // gear bonus reaches level x k + 5
    ResolveRound(fight, player, random);
    EXPECT_EQ(fight.opponentHealth, 70);
  }
}

// Experience 1000 is under the threshold of 5000, so the opponent strikes and 20 - 60 leaves -40.
// Both sides are then below zero, and only the order of the two tests decides the result.
TEST(ResolveRound, ThePlayersFallIsTestedFirstAndHealthMayGoNegative) {
  ScriptedRandom random;
  random.Then(60);
  FightState fight;
  fight.opponentName = "Lady Ann";
  fight.opponentHealth = -5;  // already below zero in the snapshot
  fight.hitThreshold = 5000;
  PlayerRecord player = Fighter(1000);
  player.Health = 20;
  const RoundReport r = ResolveRound(fight, player, random);
  EXPECT_EQ(player.Health, -40);
  EXPECT_EQ(r.end, RoundEnd::kPlayerFell);
}

}  // namespace
}  // namespace soe
