#pragma once
// Retiring a player, as the nightly pass does it and the player editor
// asks for it: the mailbox is deleted with the change, and the record either stays in its
// place as "DELETED" (somebody is in the game, whose record numbers must
// not move) or is left out of the new player file.

#include <filesystem>
#include <optional>
#include <span>

#include "game/records/change_journal.h"
#include "game/records/player_record.h"

namespace soe {

// True when some record of `records` (whole 129-byte records) has Online
// "Y": a stale flag of a crashed node counts as a player in the game.
bool AnyoneOnline(std::span<const uint8_t> records);

// Puts the deletion of retired players' mailboxes into `changes`, the
// change that also writes the new player file, so that both commit
// together (game/records/change_journal.h). A mailbox that is not there is
// no error, a missing MAIL directory is.
class MailboxRemover {
 public:
  MailboxRemover(std::filesystem::path gameDir, ChangeSet& changes)
      : gameDir_(std::move(gameDir)), changes_(changes) {}
  void Remove(int playerNumber);

 private:
  void CheckDirectory();
  std::filesystem::path gameDir_;
  ChangeSet& changes_;
  bool checkedDirectory_ = false;
};

// Retires `record`: its mailbox goes, and the record to keep in its place
// comes back, or nothing when it is to be dropped.
std::optional<PlayerRecord> Retire(PlayerRecord record, bool anyoneOnline,
                                   MailboxRemover& mailboxes);

}  // namespace soe
