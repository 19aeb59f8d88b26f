#pragma once
// "player.dat" held open and exclusively locked for one step of the game.
// Taking the lock completes a change that a killed node left in the
// journal. `Close` syncs what was written before it lets go, so a step
// that returns has stored its change; an object that goes out of scope
// unclosed (an error on the way) lets go of the lock without the sync.

#include <cstdint>
#include <filesystem>
#include <functional>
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

  // Opens (creating) and locks "player.dat" of `gameDir`, then recovers.
  PlayerFile(std::filesystem::path gameDir, const ShareRetry& retry, Clock& clock,
             OversizedNotice noteOversized);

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
  // A pass that changes records in place: `change(first, block)` may alter
  // the block's bytes and returns the byte range it altered (empty when
  // none), which goes back to the file in one write.
  struct ChangedBytes {
    size_t from = 0, to = 0;
  };
  void ChangeBlocks(const std::function<ChangedBytes(int, std::span<uint8_t>)>& change);

  // Syncs what was written, then closes; using the file afterwards is the
  // run-time error of a file number that names no open file.
  void Close();

 private:
  const SharedFile& Opened() const;
  SharedFile& Opened();

  std::filesystem::path gameDir_;
  ShareRetry retry_;
  Clock& clock_;
  OversizedNotice noteOversized_;
  std::optional<SharedFile> file_;
  bool written_ = false;  // since it was opened: to sync at close
};

}  // namespace soe
