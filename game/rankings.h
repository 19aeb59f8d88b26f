#pragma once
// The order of the ranking list, apart from its screens.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/records/player_record.h"

namespace soe {

// What the list shows of one character, taken straight from its record.
struct RankingEntry {
  std::array<char, PlayerRecordView::kAliasWidth> alias{};  // the whole field, blank-padded
  int32_t experience = 0;
  int16_t level = 0;
  char dead = 'N';
  char online = 'N';
  uint32_t position = 0;  // in the player file, from 0

  static RankingEntry FromRecord(std::span<const uint8_t> recordBytes, size_t position);
  std::string_view Alias() const { return {alias.data(), alias.size()}; }
};

// Whether a character is listed at all: not retired ("DELETED" exactly,
// letter case respected) and with experience above 0.
bool IsRanked(const RankingEntry& entry);

// The places in `entries` (listed characters in file order) in ranking
// order: experience descending; of equal experience the later record first.
std::vector<uint32_t> RankingOrder(std::span<const RankingEntry> entries);

// Sorts listed characters, given in file order, into that order.
void SortRanking(std::vector<RankingEntry>& entries);

class PlayerFile;

// The listed characters of the game's open player file, in file order,
// from one pass over it.
std::vector<RankingEntry> ReadRankedEntries(const PlayerFile& file);

}  // namespace soe
