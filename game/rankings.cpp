// Key L: every character not retired, by experience, ten to a screen. The
// list is read in one pass and sorted in memory, in the order a repeated
// search for the highest experience would give.

#include "game/rankings.h"

#include <algorithm>

#include "game/game.h"

namespace soe {
namespace {

constexpr int kFirstLineRow = 10;
constexpr int kLinesPerScreen = 10;

void PrintAt(Game& game, std::string text, int row, int column, int fg) {
  game.printText = std::move(text);
  game.printRow = row;
  game.printColumn = column;
  game.printFg = fg;
  game.PrintText();
}

void PrintRankingLine(Game& game, const RankingEntry& e, int row) {
  PrintAt(game, std::string(e.Alias()), row, 5, 14);
  PrintAt(game, Game::FormatThousands(std::to_string(e.experience)), row, 28, 14);
  PrintAt(game, std::to_string(e.level), row, 49, 14);
  if (e.dead == 'Y')
    PrintAt(game, "Dead", row, 61, 12);
  else
    PrintAt(game, "Alive", row, 61, 14);
  if (e.online == 'Y') PrintAt(game, "ON", row, 71, 12);
}

}  // namespace

RankingEntry RankingEntry::FromRecord(std::span<const uint8_t> bytes, size_t position) {
  const PlayerRecordView stored(bytes);
  RankingEntry e;
  const std::string_view alias = stored.AliasField();
  std::copy(alias.begin(), alias.end(), e.alias.begin());
  e.experience = stored.Experience();
  e.level = stored.Level();
  e.dead = stored.Dead();
  e.online = stored.Online();
  e.position = position;
  return e;
}

bool IsRanked(const RankingEntry& entry) {
  if (entry.experience <= 0) return false;
  if (entry.alias[0] != kDeletedName[0]) return true;  // the common case, without trimming
  std::string_view alias = entry.Alias();
  while (!alias.empty() && alias.back() == ' ') alias.remove_suffix(1);
  return alias != kDeletedName;
}

// A radix sort of keys (experience, place in the list), highest first: a
// full file of 32767 characters sorts in a fraction of a millisecond.
std::vector<uint32_t> RankingOrder(std::span<const RankingEntry> entries) {
  const size_t n = entries.size();
  std::vector<uint64_t> keys(n), spare(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] =
        static_cast<uint64_t>(static_cast<uint32_t>(entries[i].experience) ^ 0x80000000u) << 32 | i;
  // Every digit's counts in one pass; a digit the same for all moves nothing.
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const uint64_t k : keys)
    for (size_t d = 0; d < 8; ++d) ++counts[d][(k >> (8 * d)) & 0xFF];
  for (size_t d = 0; d < 8 && n > 1; ++d) {
    std::array<uint32_t, 256>& start = counts[d];
    const int shift = static_cast<int>(8 * d);
    if (start[(keys[0] >> shift) & 0xFF] == n) continue;
    uint32_t at = 0;
    for (int digit = 255; digit >= 0; --digit) {
      const uint32_t count = start[static_cast<size_t>(digit)];
      start[static_cast<size_t>(digit)] = at;
      at += count;
    }
    for (const uint64_t k : keys) spare[start[(k >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(keys[i]);
  return order;
}

void SortRanking(std::vector<RankingEntry>& entries) {
  const std::vector<uint32_t> order = RankingOrder(entries);
  std::vector<RankingEntry> sorted;
  sorted.reserve(entries.size());
  for (const uint32_t i : order) sorted.push_back(entries[i]);
  entries = std::move(sorted);
}

std::vector<RankingEntry> ReadRankedEntries(const Game& game) {
  std::vector<RankingEntry> entries;
  entries.reserve(static_cast<size_t>(game.PlayerCount()));
  game.ScanPlayerBlocks([&](int first, std::span<const uint8_t> block) {
    size_t position = static_cast<size_t>(first - 1);
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize, ++position) {
      const RankingEntry entry =
          RankingEntry::FromRecord(block.subspan(at, kPlayerRecordSize), position);
      if (IsRanked(entry)) entries.push_back(entry);
    }
    return true;
  });
  return entries;
}

NextStep Game::ShowRankings() {
  ShowScreen("ranks.ans");
  printCodes = 0;
  printCentred = 0;
  printBg = 0;
  ReopenPlayerFile();
  WritePlayer(CurrentRecord);
  const std::vector<RankingEntry> entries = ReadRankedEntries(*this);
  ClosePlayerFile();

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
