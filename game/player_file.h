#pragma once
// "player.dat" held open and locked for one step of the game: exclusively
// for a step that changes it, shared for a look-up, so that many nodes
// look up at once and a change waits only for the reads under way. No one
// reads before a change that a killed node left in the journal is
// completed: taking the exclusive lock completes it, and a look-up that
// finds a journal under its shared lock takes the exclusive lock to
// complete it before it reads. `Close` syncs what was written before it
// lets go, so a step that returns has stored its change; an object that
// goes out of scope unclosed (an error on the way) lets go of the lock
// without the sync.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "game/records/player_record.h"
#include "platform/clock.h"
#include "platform/shared_file.h"

namespace soe {

class ChangeSet;

class PlayerFile {
 public:
  // Told how many records a file holds that has more than the game can
  // number; those past the last number are left alone.
  using OversizedNotice = std::function<void(int64_t count)>;
  // A look-up only reads; writing through it is error 54 (bad file mode).
  enum class Access { kChange, kLookUp };

  // Opens (creating) and locks "player.dat" of `gameDir`, recovering first.
  PlayerFile(std::filesystem::path gameDir, const ShareRetry& retry, Clock& clock,
             OversizedNotice noteOversized, Access access = Access::kChange);

  // The number of records, at most the last record number.
  int16_t Count() const;
  // Record `n`; whatever record the caller holds is left alone.
  PlayerRecord Read(int n) const;
  // Stores `record` as record `n` (up to the record after the last). A
  // record the file already holds is not written; one across two pages
  // goes through the journal.
  void Write(int n, const PlayerRecord& record);
  // Commits a change of several records or files all or nothing
  // (game/records/change_journal.h).
  void Commit(const ChangeSet& changes);

  // All records in one read; for searches and lists.
  std::vector<PlayerRecord> ReadAll() const;
  // One pass over the file in blocks of records: `visit(n, bytes)` for
  // each whole record in order, until it returns false. Memory stays
  // small however large the file is.
  void Scan(const std::function<bool(int, std::span<const uint8_t>)>& visit) const;
  // The same a block at a time: `visit(first, records)` with the number of
  // the block's first record and its whole records back to back.
  void ScanBlocks(const std::function<bool(int, std::span<const uint8_t>)>& visit) const;
  // Repairs records `numbers` (ascending, each within the file) in place:
  // `repair(n, bytes)` may alter record n's bytes and says whether it did.
  // Records close together are read and written back together, only from
  // the first repaired record to the last. These writes are not synced: a
  // repair that a power failure undoes is made again by the next one (the
  // Online flags of ended visits).
  void Repair(std::span<const int> numbers,
              const std::function<bool(int, std::span<uint8_t>)>& repair);

  // Whether record `n` holds `record` already (false past the last).
  bool Holds(int n, const PlayerRecord& record) const;

  // The version of the file as held: under the lock, it is the version
  // every read so far has seen.
  FileVersion Version() const { return Opened().Version(); }

  // Syncs what was written so far.
  void Sync();
  // Syncs what was written, then closes; using the file afterwards is the
  // run-time error of a file number that names no open file.
  void Close();
  // The same, but the lock goes first: other nodes may read the change a
  // moment before it is on the disk. For a change that a power failure may
  // take back because the next visit makes it again (a log-in), so that
  // nobody waits for its sync.
  void ReleaseThenClose();

 private:
  const SharedFile& Opened() const;
  SharedFile& Opened();
  SharedFile& OpenedForChange();
  bool HoldsBytes(int n, const PlayerRecordBytes& bytes) const;
  // Takes the shared lock with no journal left behind under it.
  void OpenForLookUp();
  // The scans' block buffer, allocated at the first scan.
  std::span<uint8_t> Buffer(size_t size) const;

  std::filesystem::path gameDir_;
  ShareRetry retry_;
  Clock& clock_;
  OversizedNotice noteOversized_;
  Access access_;
  std::optional<SharedFile> file_;
  bool written_ = false;  // since the last sync: to sync at close
  mutable std::unique_ptr<uint8_t[]> buffer_;
  mutable size_t bufferSize_ = 0;
};

}  // namespace soe
