#pragma once
// The two knight-battle steps the fight engine runs at the end of a battle:
// the absent character's record gets its share or its loss, fresh from
// player.dat so that changes made meanwhile by other nodes survive, and a
// message in its mailbox tells what happened.

#include <array>
#include <string>

#include "game/fight.h"

namespace soe {

// The player was killed (losses already deducted in `fight`): stores the
// dead player, gives the defender the share and writes the defender's note.
void DefenderUpdate(Game& game, FightState& fight);

// The opponent was killed: takes the victim's share, marks the victim
// dead, writes the victim's note and adds the share to the player
// (`rewardGold`, `rewardExperience`).
void VictimUpdate(Game& game, FightState& fight);

// The eight lines of the note left for the absent character.
std::array<std::string, 8> DefenderNote(const std::string& attackerAlias, int attackerNumber,
                                        int32_t gold, int32_t experience);
std::array<std::string, 8> VictimNote(const std::string& attackerAlias, int attackerNumber,
                                      int32_t gold, int32_t experience);

}  // namespace soe
