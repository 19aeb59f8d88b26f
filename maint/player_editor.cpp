#include "maint/player_editor.h"

#include <vector>

#include "game/records/presence_file.h"
#include "maint/player_file_lock.h"
#include "maint/retirement.h"

namespace soe {

namespace {

std::span<const uint8_t> RecordAt(const std::vector<uint8_t>& bytes, size_t index) {
  return std::span<const uint8_t>(bytes).subspan(index * kPlayerRecordSize, kPlayerRecordSize);
}

bool Matches(const PlayerRecord& record, const PlayerKey& key) {
  if (record.IsDeleted()) return false;
  if (key.playerNumber && record.PlayerNumber != *key.playerNumber) return false;
  if (key.alias.empty()) return key.playerNumber.has_value();
  return NormalizedName(record.Alias) == NormalizedName(key.alias);
}

// The index of the first record that `key` names; aliases are unique, so
// there is at most one.
std::optional<size_t> IndexOf(const std::vector<uint8_t>& bytes, const PlayerKey& key) {
  const size_t count = bytes.size() / kPlayerRecordSize;
  for (size_t index = 0; index < count; ++index) {
    if (Matches(PlayerRecord::Decode(RecordAt(bytes, index)), key)) return index;
  }
  return std::nullopt;
}

bool Contains(std::string_view text, const std::string& wantedUpper) {
  return NormalizedName(text).find(wantedUpper) != std::string::npos;
}

// One change of one player, from the lock to the commit. `change` gets
// the file's bytes and the index of the player's record, and puts what
// changes into the change set.
template <typename Change>
EditResult EditUnderLock(const MaintContext& context, const PlayerKey& key, Change&& change) {
  EditResult result;
  std::optional<SharedFile> locked = LockPlayerFileIfPresent(context);
  if (!locked) return result;
  SharedFile& file = *locked;
  std::vector<uint8_t> bytes = file.ReadAll();
  const std::optional<size_t> index = IndexOf(bytes, key);
  if (!index) return result;
  result.before = PlayerRecord::Decode(RecordAt(bytes, *index));
  // Checked with the file locked: a node that takes the presence lock
  // after this reads the record again under the file's lock, this change
  // included, before it writes it.
  if (PlayerIsPresent(context.gameDir, result.before.PlayerNumber)) {
    result.status = EditStatus::kInGame;
    return result;
  }
  // Written in place through the journal, with a retired player's mailbox:
  // the file is never renamed over while its lock is held.
  ChangeSet changes;
  change(bytes, *index, result, changes);
  CommitChanges(file, context.gameDir, changes, context.retry, context.clock);
  file.Close();
  result.status = EditStatus::kDone;
  return result;
}

// The one record changes; the rest of the file is not written again.
void PutRecord(ChangeSet& changes, size_t index, const PlayerRecord& record) {
  changes.WriteRecord(static_cast<int>(index) + 1, record.Encode());
}

}  // namespace

std::vector<PlayerEntry> ListPlayers(const MaintContext& context, std::string_view find) {
  const std::vector<uint8_t> bytes = ReadPlayerFile(context);
  const std::string wanted = NormalizedName(find);
  PresenceProbe presence(context.gameDir);
  std::vector<PlayerEntry> players;
  const size_t count = bytes.size() / kPlayerRecordSize;
  for (size_t index = 0; index < count; ++index) {
    PlayerRecord record = PlayerRecord::Decode(RecordAt(bytes, index));
    if (record.IsDeleted()) continue;
    if (!Contains(record.Alias, wanted) && !Contains(record.UserName, wanted)) continue;
    const bool inGame = presence.IsPresent(record.PlayerNumber);
    players.push_back({static_cast<int>(index) + 1, std::move(record), inGame});
  }
  return players;
}

std::optional<PlayerEntry> FindPlayerEntry(const MaintContext& context, const PlayerKey& key) {
  const std::vector<uint8_t> bytes = ReadPlayerFile(context);
  const std::optional<size_t> index = IndexOf(bytes, key);
  if (!index) return std::nullopt;
  PlayerRecord record = PlayerRecord::Decode(RecordAt(bytes, *index));
  const bool inGame = PlayerIsPresent(context.gameDir, record.PlayerNumber);
  return PlayerEntry{static_cast<int>(*index) + 1, std::move(record), inGame};
}

EditResult ChangePlayer(const MaintContext& context, const PlayerKey& key,
                        std::span<const FieldChange> changes) {
  return EditUnderLock(
      context, key,
      [&](std::vector<uint8_t>&, size_t index, EditResult& result, ChangeSet& changeSet) {
        result.after = result.before;
        for (const FieldChange& c : changes) c.field->set(result.after, c.value);
        PutRecord(changeSet, index, result.after);
      });
}

EditResult RetirePlayer(const MaintContext& context, const PlayerKey& key) {
  return EditUnderLock(
      context, key,
      [&](std::vector<uint8_t>& bytes, size_t index, EditResult& result, ChangeSet& changes) {
        MailboxRemover mailboxes(context.gameDir, changes);
        const bool anyoneOnline = AnyoneOnline(bytes);
        if (const auto kept = Retire(result.before, anyoneOnline, mailboxes)) {
          result.after = *kept;
          result.keptAsDeleted = true;
          PutRecord(changes, index, *kept);
        } else {
          // The records behind it move up, as in the nightly pass.
          const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(index * kPlayerRecordSize);
          bytes.erase(at, at + static_cast<std::ptrdiff_t>(kPlayerRecordSize));
          changes.ReplacePlayerFile(std::move(bytes));
        }
      });
}

}  // namespace soe
