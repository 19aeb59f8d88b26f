#pragma once
// The sysop's changes to single players in "player.dat": listing and
// finding them, changing fields within their limits, and retiring one as
// the nightly pass does. Every change reads the file under its exclusive
// lock, changes the record as the file holds it then (not a copy shown
// earlier), and replaces the file in one rename before the lock goes; it
// is refused while a node plays that player.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/player_record.h"
#include "maint/maint_context.h"
#include "maint/player_fields.h"

namespace soe {

struct PlayerEntry {
  int recordNumber = 0;  // from 1
  PlayerRecord record;
  bool inGame = false;  // its presence lock is held
};

// The players whose alias or user name contains `find` in any letter case
// (every player for an empty `find`), in file order; retired records are
// left out.
std::vector<PlayerEntry> ListPlayers(const MaintContext& context, std::string_view find = {});

// Who a change is for: the alias (compared as the game compares names)
// and, when the editor knows it, the player number, so that a character
// that has been replaced under the same name is not changed by mistake.
// The number alone (an empty alias) names a player whose alias is hard to
// type.
struct PlayerKey {
  std::string alias;
  std::optional<int16_t> playerNumber;
};

// The player as `key` names them now, if there is one.
std::optional<PlayerEntry> FindPlayerEntry(const MaintContext& context, const PlayerKey& key);

enum class EditStatus { kDone, kNotFound, kInGame };

struct EditResult {
  EditStatus status = EditStatus::kNotFound;
  PlayerRecord before;         // as the file held it (kDone, kInGame)
  PlayerRecord after;          // as it holds it now (kDone)
  bool keptAsDeleted = false;  // a retired record that stays in its place
};

EditResult ChangePlayer(const MaintContext& context, const PlayerKey& key,
                        std::span<const FieldChange> changes);
EditResult RetirePlayer(const MaintContext& context, const PlayerKey& key);

}  // namespace soe
