/*
 * Runs a fight as a loop of single blows, keeping the rules apart from the screen. RunFight calls
 * PlayRound, which lets ResolveRound change the healths and then prints its two texts; the
 * RoundEnd it returns leads to PlayerKilled, OpponentKilled or the menu of ShowFightStatus.
 * FightState carries everything from step to step, so the caller fills in the opponent, the
 * rewards and the surprise roll beforehand. A knight battle also needs its hitThreshold set by
 * then, since rounds work one out only for the arena.
 */
#include "game/fight.h"

#include "game/activity_print.h"
#include "game/battle_updates.h"
#include "game/shares.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

constexpr int kTextColumn = 5;
constexpr int kBlankWidth = 60;

void BlankFightRow(Game& game, int row) { BlankRow(game, At{row, kTextColumn}, kBlankWidth); }

// Row 12, the health line: two names of up to 18 letters in a knight
// battle run it past the 60 columns, and a health that lost a digit would
// leave the old last one standing. The arena's names are short, and its
// art begins right of the 60 columns.
constexpr int kKnightHealthRowWidth = 70;

void BlankHealthRow(Game& game, const FightState& fight) {
  BlankRow(game, At{12, kTextColumn},
           fight.fightKind == FightKind::kKnightBattle ? kKnightHealthRowWidth : kBlankWidth);
}

// Clears the rows that ShowFightStatus fills. Rows 8 and 10 stay, so the last blow can still be
// read above the outcome.
void BlankOutcomeRows(Game& game, const FightState& fight) {
  BlankHealthRow(game, fight);
  for (int row : {14, 15, 17}) BlankFightRow(game, row);
}

void Show(Game& game, int row, const std::string& text) {
  ShowLineAt(game, At{row, kTextColumn}, text);
}

RoundEnd PlayRound(Game& game, PlayerRecord& player, FightState& fight) {
  const RoundReport report = ResolveRound(fight, player, game.door.random());
  Show(game, 8, report.row8);
  Show(game, 10, report.row10);
  return report.end;
}

// The health line and the fight menu; true when the player attacks again.
bool ShowFightStatus(Game& game, const PlayerRecord& player, const FightState& fight) {
  BlankHealthRow(game, fight);
  Show(game, 12,
       "}" + player.Alias + "}' Health: }" + std::to_string(player.Health) + "}    }" +
           fight.opponentName + "}'s Health: }" + std::to_string(fight.opponentHealth) + "}");
  Show(game, 14, "(}A})ttack }" + fight.opponentName + "}");
  Show(game, 15, "(}F})orefit Match");
  Show(game, 17, "Your Choice(}A},}F})[}A}]:");
  // Keys typed ahead are dropped, so the choice answers the health just shown.
  game.door.FlushInput();
  const std::string answer = AsciiUpper(game.AskKey(At{17, 26}));
  // Enter gives an empty answer and attacks, as the [A] in the prompt offers. Any key but A
  // forfeits, not just F.
  return answer.empty() || answer == "A";
}

[[noreturn]] void PlayerKilled(Game& game, PlayerRecord& player, FightState& fight) {
  BlankOutcomeRows(game, fight);
  // Both losses are worked out and taken off before DefenderUpdate, which is handed only the game
  // and the fight and stores the caller's record along with the opponent's.
  fight.takenGold = GoldTakenFrom(player.Gold);
  fight.takenExperience = ExperienceTakenFrom(player.Experience);
  player.Gold -= fight.takenGold;
  player.Experience -= fight.takenExperience;
  if (fight.fightKind == FightKind::kKnightBattle) DefenderUpdate(game, fight);

  Show(game, 12, "^This is it^...");
  Show(game, 14, "You have been ^Killed^ by }" + fight.opponentName + "}");
  Show(game, 15,
       "You lost }" + Thousands(fight.takenGold) + "} gold and }" +
           Thousands(fight.takenExperience) + "} experience!");
  Show(game, 17, "You will be able to }continue} tomorrow");

  // The last blow can leave health below zero: 5 less a damage of 40 is -35.
  player.Health = 0;
  game.door.Delay(2);
  player.Dead = 'Y';
  // Stored before the pause, so a caller who lets the pause time out or
  // hangs up does not keep life and gold.
  game.SaveCurrentPlayer();
  game.door.FlushInput();
  game.AnyKeyPause();
  game.QuitGame();
}

void OpponentKilled(Game& game, PlayerRecord& player, FightState& fight) {
  BlankOutcomeRows(game, fight);
  if (fight.fightKind == FightKind::kKnightBattle) {
    // No reward is added here for a knight battle. The texts below read the reward fields after
    // this call, so they show what it leaves in them.
    VictimUpdate(game, fight);
  } else {
    player.Experience = CheckedAdd<int32_t>(player.Experience, fight.rewardExperience);
    player.Gold = CheckedAdd<int32_t>(player.Gold, fight.rewardGold);
  }
  Show(game, 12,
       "You have ^Killed^ }" + fight.opponentName + "}.  You gain }" +
           Thousands(fight.rewardExperience) + "} experience");
  Show(game, 14, "You also are awarded }" + Thousands(fight.rewardGold) + "} gold");
  game.SaveCurrentPlayer();
  game.AnyKeyPause();
}

}  // namespace

// Both healths must be above zero on entry: the closing tests look at what is left, not at who was
// struck.
RoundReport ResolveRound(FightState& fight, PlayerRecord& player, RandomSource& random) {
  const bool arena = fight.fightKind == FightKind::kArenaFight;
  if (arena) {
    const int k = DrawAfterReseed(random, 100);
    // From 20000 experience on, the player hits only if GearBonus reaches Level * k + 5. With
    // level 3, k 40 and experience 25000 the threshold is 25125, so a bonus of 124 misses and 125
    // hits. Below 20000 the threshold lies 10 under the player's own experience.
    fight.thresholdBonus = CheckedAdd<int16_t>(CheckedMul<int16_t>(player.Level, k), 5);
    fight.hitThreshold = player.Experience < kArenaSureHitExperience
                             ? CheckedSub<int32_t>(player.Experience, 10)
                             : CheckedAdd<int32_t>(player.Experience, fight.thresholdBonus);
  }
  // One draw serves whichever side is struck. It is made even when a surprise attack ignores it.
  fight.damage = static_cast<int16_t>(DrawAfterReseed(random, arena ? 60 : 110));

  RoundReport report;
  const std::string& name = fight.opponentName;
  if (arena && fight.surpriseRoll == kSurpriseAttackRoll) {
    player.Health = 0;
    report.row8 = "}" + name + "} surprises you!";
    report.row10 = "}" + name + "} hits you for a }100}% health ^decrease^!";
  } else if (CheckedAdd<int32_t>(player.Experience, player.GearBonus) >= fight.hitThreshold) {
    fight.opponentHealth = CheckedSub<int16_t>(fight.opponentHealth, fight.damage);
    report.row8 = "}" + name + "} misses you entirely!";
    report.row10 =
        "You hit }" + name + "} for a }" + std::to_string(fight.damage) + "}% health ^decrease^";
  } else {
    player.Health = CheckedSub<int16_t>(player.Health, fight.damage);
    report.row8 =
        "}" + name + "} hits you for a }" + std::to_string(fight.damage) + "}% health ^decrease^";
    report.row10 = "You miss }" + name + "} entirely!";
  }
  // The player's fall is tested first; one blow can fell only one side.
  if (player.Health <= 0)
    report.end = RoundEnd::kPlayerFell;
  else if (fight.opponentHealth <= 0)
    report.end = RoundEnd::kOpponentFell;
  return report;
}

FightOutcome RunFight(Game& game, PlayerRecord& player, FightState& fight) {
  for (;;) {
    switch (PlayRound(game, player, fight)) {
      case RoundEnd::kPlayerFell:
        // Needs no break, as PlayerKilled ends in QuitGame and never returns.
        PlayerKilled(game, player, fight);
      case RoundEnd::kOpponentFell:
        OpponentKilled(game, player, fight);
        return FightOutcome::kOpponentKilled;
      case RoundEnd::kFightGoesOn:
        // The first blow falls before the player is ever asked. A forfeit keeps the health lost so
        // far in `player`, with nothing stored here.
        if (!ShowFightStatus(game, player, fight)) return FightOutcome::kForfeited;
        // Cleared only after the answer, so the report stays readable during the choice and a
        // shorter one leaves no remains.
        BlankFightRow(game, 8);
        BlankFightRow(game, 10);
        break;
    }
  }
}

}  // namespace soe
