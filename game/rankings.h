#pragma once
// The order of the ranking list, apart from its screens.

#include <cstddef>
#include <vector>

#include "game/records/player_record.h"

namespace soe {

struct RankingEntry {
  PlayerRecord player;
  size_t position = 0;  // in the player file, from 0
};

// Experience descending; of equal experience the later record first.
// Retired characters ("DELETED" exactly) and experience of 0 or less are
// never listed.
std::vector<RankingEntry> RankingOrder(std::vector<PlayerRecord> players);

}  // namespace soe
