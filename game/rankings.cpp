// Key L: every character not retired, by experience, ten to a screen. The
// list is read in one pass and sorted in memory, in the order a repeated
// search for the highest experience would give.

#include "game/rankings.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "game/game.h"

namespace soe {
namespace {

constexpr int kFirstLineRow = 10;
constexpr int kLinesPerScreen = 10;

// The list's columns show names as they are stored: colour-code
// characters in an alias are not interpreted.
void PrintAt(Game& game, std::string_view text, At at, int fg) {
  game.Print(text, at, Pen{fg}, Style{.colourCodes = false});
}

void PrintRankingLine(Game& game, const RankingEntry& e, int row) {
  PrintAt(game, e.Alias(), At{row, 5}, 14);
  PrintAt(game, Game::FormatThousands(std::to_string(e.experience)), At{row, 28}, 14);
  PrintAt(game, std::to_string(e.level), At{row, 49}, 14);
  if (e.dead == 'Y')
    PrintAt(game, "Dead", At{row, 61}, 12);
  else
    PrintAt(game, "Alive", At{row, 61}, 14);
  if (e.online == 'Y') PrintAt(game, "ON", At{row, 71}, 12);
}

// Fills `e` where it stands: the scan writes each entry straight into the
// list instead of copying it there from a temporary.
void FillFromRecord(RankingEntry& e, std::span<const uint8_t> bytes, size_t position) {
  const PlayerRecordView stored(bytes);
  // The field is always the array's width: a copy of known size, inlined.
  std::memcpy(e.alias.data(), stored.AliasField().data(), e.alias.size());
  e.experience = stored.Experience();
  e.level = stored.Level();
  e.dead = stored.Dead();
  e.online = stored.Online();
  e.position = static_cast<uint32_t>(position);
}

}  // namespace

RankingEntry RankingEntry::FromRecord(std::span<const uint8_t> bytes, size_t position) {
  RankingEntry e;
  FillFromRecord(e, bytes, position);
  return e;
}

bool IsRanked(const RankingEntry& entry) {
  if (entry.experience <= 0) return false;
  if (entry.alias[0] != kDeletedName[0]) return true;  // the common case, without trimming
  std::string_view alias = entry.Alias();
  while (!alias.empty() && alias.back() == ' ') alias.remove_suffix(1);
  return alias != kDeletedName;
}

namespace {

constexpr int kDigitBits = 10;
constexpr int kDigits = 4;
constexpr size_t kBuckets = size_t{1} << kDigitBits;
using DigitCounts = std::array<std::array<uint32_t, kBuckets>, kDigits>;

// Experience, made unsigned in the same order, above the place.
uint64_t SortKey(std::span<const RankingEntry> entries, size_t place) {
  const uint32_t experience = static_cast<uint32_t>(entries[place].experience) ^ 0x80000000u;
  return static_cast<uint64_t>(experience) << 32 | place;
}

size_t DigitOf(uint64_t key, int d) {
  return static_cast<size_t>(key >> (32 + kDigitBits * d)) & (kBuckets - 1);
}

// Turns the counts of a digit into where each digit's keys start, the
// highest digit first.
void CountsToStarts(std::array<uint32_t, kBuckets>& counts) {
  uint32_t at = 0;
  for (size_t digit = kBuckets; digit-- > 0;) {
    const uint32_t count = counts[digit];
    counts[digit] = at;
    at += count;
  }
}

}  // namespace

// A stable radix sort on experience alone, highest first, of the places
// taken from the last to the first: equal experience keeps the later record
// first. Digits of 10 bits, whose counts stay in the first-level cache and
// are all taken before the first pass; a digit the same for every
// character is neither counted nor sorted, so the experience of most files
// sorts in two passes, the last of which writes the places themselves.
std::vector<uint32_t> RankingOrder(std::span<const RankingEntry> entries) {
  const size_t n = entries.size();
  // Every key is written before it is read: the buffers need no clearing.
  auto keys = std::make_unique_for_overwrite<uint64_t[]>(n);
  uint32_t anySet = 0, allSet = ~0u;
  for (size_t i = 0; i < n; ++i) {
    keys[i] = SortKey(entries, n - 1 - i);
    const auto experience = static_cast<uint32_t>(keys[i] >> 32);
    anySet |= experience;
    allSet &= experience;
  }
  const uint32_t varying = anySet ^ allSet;
  std::vector<int> passes;
  for (int d = 0; d < kDigits; ++d)
    if (((varying >> (kDigitBits * d)) & (kBuckets - 1)) != 0) passes.push_back(d);
  DigitCounts counts{};
  for (const int d : passes)
    for (size_t i = 0; i < n; ++i) ++counts[static_cast<size_t>(d)][DigitOf(keys[i], d)];

  std::vector<uint32_t> order(n);
  if (passes.empty()) {
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(keys[i]);
    return order;
  }
  std::unique_ptr<uint64_t[]> spare;
  if (passes.size() > 1) spare = std::make_unique_for_overwrite<uint64_t[]>(n);
  for (const int d : passes) {
    auto& start = counts[static_cast<size_t>(d)];
    CountsToStarts(start);
    if (d == passes.back()) {
      for (size_t i = 0; i < n; ++i)
        order[start[DigitOf(keys[i], d)]++] = static_cast<uint32_t>(keys[i]);
    } else {
      for (size_t i = 0; i < n; ++i) spare[start[DigitOf(keys[i], d)]++] = keys[i];
      keys.swap(spare);
    }
  }
  return order;
}

void SortRanking(std::vector<RankingEntry>& entries) {
  const std::vector<uint32_t> order = RankingOrder(entries);
  std::vector<RankingEntry> sorted;
  sorted.reserve(entries.size());
  for (const uint32_t i : order) sorted.push_back(entries[i]);
  entries = std::move(sorted);
}

std::vector<RankingEntry> ReadRankedEntries(const PlayerFile& file) {
  std::vector<RankingEntry> entries;
  entries.reserve(static_cast<size_t>(file.Count()));
  file.ScanBlocks([&](int first, std::span<const uint8_t> block) {
    size_t position = static_cast<size_t>(first - 1);
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize, ++position) {
      RankingEntry& entry = entries.emplace_back();
      FillFromRecord(entry, block.subspan(at, kPlayerRecordSize), position);
      if (!IsRanked(entry)) entries.pop_back();
    }
    return true;
  });
  return entries;
}

NextStep Game::ShowRankings() {
  ShowScreen("ranks.ans");
  // The caller's record is stored first, as the list shows it; the list
  // itself is read beside other nodes' look-ups.
  SaveCurrentPlayer();
  PlayerFile file = LookUpPlayerFile();
  const std::vector<RankingEntry> entries = ReadRankedEntries(file);
  file.Close();

  int lines = 0;
  for (const uint32_t place : RankingOrder(entries)) {
    if (lines == kLinesPerScreen) {
      AnyKeyPause();
      ShowScreen("ranks.ans");
      lines = 0;
    }
    PrintRankingLine(*this, entries[place], kFirstLineRow + lines);
    ++lines;
  }

  ReloadCurrentPlayer();
  AnyKeyPause();
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
