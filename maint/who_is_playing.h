#pragma once
// Who is in the game now: the players whose presence lock a node holds,
// with that node's number and the player's alias.

#include <optional>
#include <string>
#include <vector>

#include "maint/maint_context.h"

namespace soe {

struct PlayingNow {
  std::optional<int> node;  // unknown when the node did not say
  int playerNumber = 0;
  std::optional<std::string> alias;  // none when player.dat has no such player
};

// In order of node number (unknown nodes last), then player number.
std::vector<PlayingNow> WhoIsPlaying(const MaintContext& context);

}  // namespace soe
