/*
 * Lists the players in the game by joining two sources: the presence holders say who is playing
 * and at which node, and the player file supplies the aliases. The holders decide the list, so a
 * player without a usable record is still shown, just without an alias. The player file is read
 * once for all of them.
 */
#include "maint/who_is_playing.h"

#include <algorithm>
#include <climits>
#include <map>

#include "game/records/player_record.h"
#include "game/records/presence_file.h"
#include "maint/player_file_lock.h"

namespace soe {

namespace {

// The alias of every player number that `wanted` holds.
std::map<int, std::string> AliasesOf(const MaintContext& context, const std::vector<int>& wanted) {
  std::map<int, std::string> aliases;
  // With nobody playing, the player file is neither locked nor read.
  if (wanted.empty()) return aliases;
  const std::vector<uint8_t> bytes = ReadPlayerFile(context);
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    const PlayerRecord record =
        PlayerRecord::Decode(std::span<const uint8_t>(bytes).subspan(at, kPlayerRecordSize));
    // A deleted record gives no alias, even if its number is wanted.
    if (record.IsDeleted()) continue;
    if (std::find(wanted.begin(), wanted.end(), record.PlayerNumber) != wanted.end())
      aliases.emplace(record.PlayerNumber, record.Alias);
  }
  return aliases;
}

}  // namespace

std::vector<PlayingNow> WhoIsPlaying(const MaintContext& context) {
  const std::vector<PresenceHolder> holders = PresenceHolders(context.gameDir);
  std::vector<int> numbers;
  for (const PresenceHolder& h : holders) numbers.push_back(h.playerNumber);
  const std::map<int, std::string> aliases = AliasesOf(context, numbers);
  std::vector<PlayingNow> playing;
  for (const PresenceHolder& h : holders) {
    PlayingNow p{h.node, h.playerNumber, std::nullopt};
    if (const auto it = aliases.find(h.playerNumber); it != aliases.end()) p.alias = it->second;
    playing.push_back(std::move(p));
  }
  // Stable, so holders with the same node, or with none, keep the order in which PresenceHolders
  // listed them.
  std::stable_sort(playing.begin(), playing.end(), [](const PlayingNow& a, const PlayingNow& b) {
    return a.node.value_or(INT_MAX) < b.node.value_or(INT_MAX);
  });
  return playing;
}

}  // namespace soe
