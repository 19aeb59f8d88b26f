// The knight battle: find another player's character by part of its name,
// then fight its stored record.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/activity_print.h"
#include "game/fight.h"
#include "game/game.h"
#include "game/presence.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

constexpr int kRow = 5;
constexpr int kColumn = 24;

// Shared end of a search that leads to no fight: the message stays up until a key is pressed, and
// the player's record is reloaded before that wait.
NextStep EndSearch(Game& game, std::string_view text) {
  ShowLineAt(game, At{kRow, kColumn}, text);
  game.ReloadCurrentPlayer();
  game.AnyKeyPause();
  return NextStep::kBackToMainMenu;
}

struct SearchResult {
  // True once any character matched, even if the player declined them all; with `chosen` empty it
  // selects "No one else found" over "No one found".
  bool found = false;
  std::optional<int> chosen;  // index into the snapshot
};

// Matches `wanted` anywhere in the alias. Only the candidate's alias is normalized here, so the
// caller must pass the other two already normalized. An empty `wanted` would match every alias.
bool IsCandidate(const PlayerRecord& candidate, const std::string& wanted,
                 const std::string& ownAlias) {
  const std::string alias = NormalizedName(candidate.Alias);
  return alias.find(wanted) != std::string::npos && alias != kDeletedName && alias != ownAlias;
}

// Offers every matching character in record order until one is accepted.
SearchResult OfferCandidates(Game& game, const std::vector<PlayerRecord>& snapshot,
                             const std::string& searchText) {
  const std::string wanted = NormalizedName(searchText);
  const std::string ownAlias = NormalizedName(game.currentPlayer().Alias);
  SearchResult result;
  // Record numbers are 16-bit: records past 32767 cannot be fought.
  const size_t count = std::min<size_t>(snapshot.size(), INT16_MAX);
  for (size_t i = 0; i < count; ++i) {
    if (!IsCandidate(snapshot[i], wanted, ownAlias)) continue;
    result.found = true;
    BlankRow(game, At{kRow, kColumn}, 52);
    const std::string alias = TrimTrailingBlanks(snapshot[i].Alias);
    if (game.AskYesNo("Do you wish to battle }" + alias + "}? (}Y}/}n})", At{kRow, kColumn},
                      kActivityPen, true)) {
      result.chosen = static_cast<int>(i);
      break;
    }
  }
  return result;
}

NextStep FightChosen(Game& game, PlayerRecord& player, const PlayerRecord& opponent,
                     int recordNumber) {
  FightState fight;
  fight.fightKind = FightKind::kKnightBattle;
  fight.opponentHealth = opponent.Health;
  // A bonus of 5 adds 4 to the threshold and a bonus of 1 adds 0; zero or negative also gives 0,
  // never -1.
  fight.thresholdBonus = opponent.GearBonus > 0 ? static_cast<int16_t>(opponent.GearBonus - 1) : 0;
  fight.opponentName = TrimTrailingBlanks(opponent.Alias);
  // The record number alone does not prove who is stored there later, so user name and player
  // number go along: the update after the fight compares both before it changes that record.
  fight.opponentRecordNumber = static_cast<int16_t>(recordNumber);
  fight.opponentUserName = opponent.UserName;
  fight.opponentPlayerNumber = opponent.PlayerNumber;

  // `player` is the game's own `record`, so the reload comes before the threshold is computed and
  // the battle is charged; a reload afterwards could bring back the old count.
  game.ReloadCurrentPlayer();
  fight.hitThreshold = CheckedAdd<int32_t>(player.Experience, fight.thresholdBonus);
  player.KnightBattles = CheckedSub<int16_t>(player.KnightBattles, 1);
  ShowLineAt(game, At{kRow, kColumn}, "Your opponent is }" + fight.opponentName + "}");
  RunFight(game, player, fight);
  return NextStep::kBackToMainMenu;
}

}  // namespace

NextStep Game::RunBattle() {
  ShowScreen("battle.ans");
  if (record.KnightBattles <= 0) {
    ShowLineAt(*this, At{kRow, kColumn},
               "You have }exhausted} all of your }Knight} battles today...");
    AnyKeyPause();
    return NextStep::kBackToMainMenu;
  }
  const std::string answer = AskLine(At{kRow, 52}, 18, Pen{15});
  // Cuts leading blanks. An answer of blanks alone becomes empty and returns to the menu before
  // the player file is read, with no battle spent.
  const std::string searchText =
      answer.substr(std::min(answer.find_first_not_of(' '), answer.size()));
  if (searchText.empty()) return NextStep::kBackToMainMenu;

  // The snapshot is held in memory: player.dat stays free while the player
  // answers the questions. Reading it shares the lock with other nodes.
  record.Online = 'Y';
  PlayerFile file = LookUpPlayerFile();
  const std::vector<PlayerRecord> snapshot = file.ReadAll();
  file.Close();

  const SearchResult search = OfferCandidates(*this, snapshot, searchText);
  // An accepted opponent can still turn out to be online or dead. Both refusals return before
  // FightChosen, so they cost no battle.
  if (search.chosen) {
    const PlayerRecord& opponent = snapshot[static_cast<size_t>(*search.chosen)];
    BlankRow(*this, At{kRow, kColumn}, 52);
    const std::string alias = TrimTrailingBlanks(opponent.Alias);
    // The snapshot may be older than the opponent's log-in on another node.
    if (opponent.Online == 'Y' || PlayerIsPresent(gameDir, opponent.PlayerNumber))
      return EndSearch(*this, "}" + alias + "} is }online} now...Try later!");
    if (opponent.Dead == 'Y') return EndSearch(*this, "}" + alias + "} is already ^dead!^");
  }
  BlankRow(*this, At{kRow, kColumn}, 47);
  if (!search.chosen)
    return EndSearch(*this, search.found ? "No one else }found} by that }Name}!"
                                         : "No one }found} by that }Name}!");
  // Snapshot indexes start at 0 and record numbers at 1: index 0 is record 1. The search stops at
  // index 32766, so the number is at most 32767 and fits the 16-bit field.
  return FightChosen(*this, record, snapshot[static_cast<size_t>(*search.chosen)],
                     *search.chosen + 1);
}

}  // namespace soe
