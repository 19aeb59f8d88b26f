#pragma once
// The fight engine of knight battles and arena fights: rounds of one blow
// each until the player falls, the opponent falls or the player forfeits.

#include <cstdint>
#include <string>

#include "game/game.h"
#include "game/records/player_record.h"
#include "platform/random_source.h"

namespace soe {

inline constexpr int16_t kSurpriseAttackRoll = 146;
inline constexpr int32_t kArenaSureHitExperience = 20000;

struct FightState {
  FightKind fightKind = FightKind::kKnightBattle;
  std::string opponentName;  // trailing blanks removed
  int16_t opponentHealth = 0;
  int16_t opponentRecordNumber = 0;  // knight battle: record in player.dat
  int16_t thresholdBonus = 0;
  int32_t hitThreshold = 0;
  int16_t damage = 0;
  int16_t surpriseRoll = 0;  // arena: 146 is the surprise attack
  int32_t rewardExperience = 0;
  int32_t rewardGold = 0;
  int32_t takenGold = 0;
  int32_t takenExperience = 0;

  // Knight battle: who the opponent was when chosen, so the fresh read at
  // the end can tell whether that record still holds the same character.
  std::string opponentUserName;
  int16_t opponentPlayerNumber = 0;
};

// --- one round, without the screen ------------------------------------------

enum class RoundEnd { kFightGoesOn, kPlayerFell, kOpponentFell };

struct RoundReport {
  RoundEnd end = RoundEnd::kFightGoesOn;
  std::string row8;   // what the opponent did
  std::string row10;  // what the player did
};

// Draws the round (arena: threshold k, then damage; each on a freshly
// reseeded generator), lands the blow on one side and says what happened.
RoundReport ResolveRound(FightState& fight, PlayerRecord& player, RandomSource& random);

// --- the engine on the game's screen ----------------------------------------

enum class FightOutcome { kOpponentKilled, kForfeited };

// Plays rounds until an outcome; `player` is the game's record buffer, the
// caller's character, handed over by the activity that runs the fight. A
// killed player leaves the game through QuitGame, with the record stored,
// so this returns only a win or a forfeit.
FightOutcome RunFight(Game& game, PlayerRecord& player, FightState& fight);

}  // namespace soe
