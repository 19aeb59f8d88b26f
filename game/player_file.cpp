// "player.dat" within one exclusive open. Scans read the file in blocks of
// records into one buffer.

#include "game/player_file.h"

#include <algorithm>

#include "game/records/change_journal.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

int64_t OffsetOf(int n) { return static_cast<int64_t>(n - 1) * kPlayerRecordSize; }

// Record numbers are 16-bit: the last record the game can address.
constexpr int kLastRecordNumber = INT16_MAX;

// Scans read the file in blocks of this many records into one buffer.
constexpr int kRecordsPerBlock = 4096;  // 528 KB: eight reads and writes of a full file

// Reads the file's `count` records block by block into one buffer:
// `visit(first, block)` with the number of the block's first record and
// its whole records, until it returns false.
template <typename Visit>
void ForEachBlock(const SharedFile& file, int count, Visit&& visit) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(kRecordsPerBlock, count)) *
                              kPlayerRecordSize);
  for (int first = 1; first <= count; first += kRecordsPerBlock) {
    const int inBlock = std::min(kRecordsPerBlock, count - first + 1);
    const std::span<uint8_t> block(buffer.data(), static_cast<size_t>(inBlock) * kPlayerRecordSize);
    if (file.ReadInto(OffsetOf(first), block) < block.size())
      throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
    if (!visit(first, block)) return;
  }
}

}  // namespace

// Whoever takes the lock first completes a change that a killed node left
// in the journal.
PlayerFile::PlayerFile(std::filesystem::path gameDir, const ShareRetry& retry, Clock& clock,
                       OversizedNotice noteOversized)
    : gameDir_(std::move(gameDir)),
      retry_(retry),
      clock_(clock),
      noteOversized_(std::move(noteOversized)) {
  file_.emplace(SharedFile::Open(gameDir_ / kPlayerFileName, SharedFile::Mode::kReadWrite,
                                 SharedFile::Lock::kExclusive, SharedFile::Create::kYes, retry_,
                                 clock_));
  RecoverChanges(*file_, gameDir_, retry_, clock_);
}

// Using the file after its close is the run-time error of a file number
// that names no open file.
const SharedFile& PlayerFile::Opened() const {
  if (!file_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  return *file_;
}

SharedFile& PlayerFile::Opened() {
  if (!file_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  return *file_;
}

// A file with more records than the game can number (grown by another
// program) is still played: the records past the last number are left
// alone, and the sysop is told.
int16_t PlayerFile::Count() const {
  const int64_t count = Opened().Size() / static_cast<int64_t>(kPlayerRecordSize);
  if (count <= kLastRecordNumber) return static_cast<int16_t>(count);
  if (noteOversized_) noteOversized_(count);
  return kLastRecordNumber;
}

PlayerRecord PlayerFile::Read(int n) const {
  if (n < 1 || n > Count()) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const auto bytes = Opened().ReadAt(OffsetOf(n), kPlayerRecordSize);
  if (bytes.size() < kPlayerRecordSize) throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
  return PlayerRecord::Decode(bytes);
}

// Writing past the record after the last would fill the gap with blank
// players, so it is refused.
// A record across two pages goes through the journal: a power loss in
// its write could leave it half old.
void PlayerFile::Write(int n, const PlayerRecord& record) {
  if (n < 1 || n > Count() + 1 || n > kLastRecordNumber)
    throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecordBytes bytes = record.Encode();
  // The main menu saves the player each time it is shown, mostly with
  // nothing changed: a record the file already holds is not written, so
  // it costs no write and no sync.
  if (n <= Count()) {
    const std::vector<uint8_t> held = Opened().ReadAt(OffsetOf(n), bytes.size());
    if (std::equal(held.begin(), held.end(), bytes.begin(), bytes.end())) return;
  }
  if (RecordStraddlesPage(n)) {
    ChangeSet change;
    change.WriteRecord(n, bytes);
    Commit(change);
    return;
  }
  Opened().WriteAt(OffsetOf(n), bytes);
  written_ = true;
}

void PlayerFile::Commit(const ChangeSet& changes) {
  soe::CommitChanges(Opened(), gameDir_, changes, retry_, clock_);
}

std::vector<PlayerRecord> PlayerFile::ReadAll() const {
  std::vector<PlayerRecord> players;
  players.reserve(static_cast<size_t>(Count()));
  Scan([&](int, std::span<const uint8_t> bytes) {
    players.push_back(PlayerRecord::Decode(bytes));
    return true;
  });
  return players;
}

void PlayerFile::Scan(const std::function<bool(int, std::span<const uint8_t>)>& visit) const {
  ForEachBlock(Opened(), Count(), [&](int first, std::span<const uint8_t> block) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize)
      if (!visit(first + static_cast<int>(at / kPlayerRecordSize),
                 block.subspan(at, kPlayerRecordSize)))
        return false;
    return true;
  });
}

void PlayerFile::ScanBlocks(const std::function<bool(int, std::span<const uint8_t>)>& visit) const {
  ForEachBlock(Opened(), Count(), visit);
}

void PlayerFile::ChangeBlocks(const std::function<ChangedBytes(int, std::span<uint8_t>)>& change) {
  SharedFile& file = Opened();
  ForEachBlock(file, Count(), [&](int first, std::span<uint8_t> block) {
    const ChangedBytes changed = change(first, block);
    if (changed.to > changed.from) {
      file.WriteAt(OffsetOf(first) + static_cast<int64_t>(changed.from),
                   block.subspan(changed.from, changed.to - changed.from));
      written_ = true;
    }
    return true;
  });
}

void PlayerFile::Close() {
  if (file_) {
    if (written_) file_->SyncData();
    file_->Close();
  }
  file_.reset();
  written_ = false;
}

}  // namespace soe
