// Key L: every character not retired, by experience, ten to a screen. The
// list is read in one pass and sorted in memory.

#include <algorithm>

#include "game/rankings.h"

#include "game/game.h"

namespace soe {
namespace {

constexpr int kFirstLineRow = 10;
constexpr int kLinesPerScreen = 10;
constexpr size_t kAliasField = 18;

void PrintAt(Game& game, std::string text, int row, int column, int fg) {
  game.printText = std::move(text);
  game.printRow = row;
  game.printColumn = column;
  game.printFg = fg;
  game.PrintText();
}

void PrintRankingLine(Game& game, const PlayerRecord& p, int row) {
  std::string alias = TrimTrailingBlanks(p.Alias).substr(0, kAliasField);
  alias.resize(kAliasField, ' ');
  PrintAt(game, alias, row, 5, 14);
  PrintAt(game, Game::FormatThousands(std::to_string(p.Experience)), row, 28, 14);
  PrintAt(game, std::to_string(p.Level), row, 49, 14);
  if (p.Dead == 'Y')
    PrintAt(game, "Dead", row, 61, 12);
  else
    PrintAt(game, "Alive", row, 61, 14);
  if (p.Online == 'Y') PrintAt(game, "ON", row, 71, 12);
}

}  // namespace

std::vector<RankingEntry> RankingOrder(std::vector<PlayerRecord> players) {
  std::vector<RankingEntry> entries;
  for (size_t i = 0; i < players.size(); ++i) {
    if (TrimTrailingBlanks(players[i].Alias) == kDeletedName || players[i].Experience <= 0) continue;
    entries.push_back({std::move(players[i]), i});
  }
  std::sort(entries.begin(), entries.end(), [](const RankingEntry& a, const RankingEntry& b) {
    if (a.player.Experience != b.player.Experience) return a.player.Experience > b.player.Experience;
    return a.position > b.position;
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
  std::vector<PlayerRecord> players = ReadAllPlayers();
  ClosePlayerFile();

  int lines = 0;
  for (const RankingEntry& entry : RankingOrder(std::move(players))) {
    if (lines == kLinesPerScreen) {
      AnyKeyPause();
      ShowScreen("ranks.ans");
      lines = 0;
    }
    PrintRankingLine(*this, entry.player, kFirstLineRow + lines);
    ++lines;
  }

  ReopenPlayerFile();
  ReadPlayer(CurrentRecord);
  record.Online = 'Y';
  ClosePlayerFile();
  AnyKeyPause();
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
