// "player.dat" within one open, exclusive or shared. Scans read the file
// in blocks of records into one buffer.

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

// Repaired records closer than this are read and written back together:
// copying the bytes between them costs less than another pair of calls.
constexpr size_t kRepairGap = 32 * 1024;

// Reads `count` records from record `first` into `into`; the bytes must
// all be there.
void ReadRecords(const SharedFile& file, int first, std::span<uint8_t> into) {
  if (file.ReadInto(OffsetOf(first), into) < into.size())
    throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
}

std::span<uint8_t> RecordsIn(std::span<uint8_t> buffer, int count) {
  return buffer.first(static_cast<size_t>(count) * kPlayerRecordSize);
}

}  // namespace

// Whoever takes the exclusive lock first completes a change that a killed
// node left in the journal.
PlayerFile::PlayerFile(std::filesystem::path gameDir, const ShareRetry& retry, Clock& clock,
                       OversizedNotice noteOversized, Access access)
    : gameDir_(std::move(gameDir)),
      retry_(retry),
      clock_(clock),
      noteOversized_(std::move(noteOversized)),
      access_(access) {
  if (access_ == Access::kLookUp) {
    OpenForLookUp();
    return;
  }
  file_.emplace(SharedFile::Open(gameDir_ / kPlayerFileName, SharedFile::Mode::kReadWrite,
                                 SharedFile::Lock::kExclusive, SharedFile::Create::kYes, retry_,
                                 clock_));
  RecoverChanges(*file_, gameDir_, retry_, clock_);
}

// While any look-up holds the shared lock no change is under way, so a
// journal that holds something then was left by a killed node: it is
// completed under the exclusive lock (which a look-up does not hold while
// it waits for it), and the look-up starts again. A journal left behind
// again and again is given up on as a file kept locked.
void PlayerFile::OpenForLookUp() {
  const std::filesystem::path path = gameDir_ / kPlayerFileName;
  for (int pass = 0; pass <= std::max(retry_.retries, 1); ++pass) {
    file_.emplace(SharedFile::Open(path, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                                   SharedFile::Create::kYes, retry_, clock_));
    if (!ChangesPending(gameDir_)) return;
    file_.reset();
    PlayerFile(gameDir_, retry_, clock_, nullptr, Access::kChange).Close();
  }
  throw RunTimeError(err::kPermissionDenied, 0, path.string() + ": journal left behind");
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

// Writing to a file opened for reading is the run-time error of a bad
// file mode.
SharedFile& PlayerFile::OpenedForChange() {
  SharedFile& file = Opened();
  if (access_ != Access::kChange) throw RunTimeError(err::kBadFileMode, 0, kPlayerFileName);
  return file;
}

// Not zeroed: every byte of it is read into before it is looked at.
std::span<uint8_t> PlayerFile::Buffer(size_t size) const {
  if (bufferSize_ < size) {
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    bufferSize_ = size;
  }
  return {buffer_.get(), size};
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
  OpenedForChange();
  if (n < 1 || n > Count() + 1 || n > kLastRecordNumber)
    throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  // The main menu saves the player each time it is shown, mostly with
  // nothing changed: a record the file already holds is not written, so
  // it costs no write and no sync.
  const PlayerRecordBytes bytes = record.Encode();
  if (HoldsBytes(n, bytes)) return;
  if (RecordStraddlesPage(n)) {
    ChangeSet change;
    change.WriteRecord(n, bytes);
    Commit(change);
    return;
  }
  Opened().WriteAt(OffsetOf(n), bytes);
  written_ = true;
}

bool PlayerFile::Holds(int n, const PlayerRecord& record) const {
  return HoldsBytes(n, record.Encode());
}

bool PlayerFile::HoldsBytes(int n, const PlayerRecordBytes& bytes) const {
  if (n < 1 || n > Count()) return false;
  const std::vector<uint8_t> held = Opened().ReadAt(OffsetOf(n), bytes.size());
  return std::equal(held.begin(), held.end(), bytes.begin(), bytes.end());
}

void PlayerFile::Commit(const ChangeSet& changes) {
  soe::CommitChanges(OpenedForChange(), gameDir_, changes, retry_, clock_);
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
  ScanBlocks([&](int first, std::span<const uint8_t> block) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize)
      if (!visit(first + static_cast<int>(at / kPlayerRecordSize),
                 block.subspan(at, kPlayerRecordSize)))
        return false;
    return true;
  });
}

void PlayerFile::ScanBlocks(const std::function<bool(int, std::span<const uint8_t>)>& visit) const {
  const SharedFile& file = Opened();
  const int count = Count();
  if (count == 0) return;
  const std::span<uint8_t> buffer =
      Buffer(static_cast<size_t>(std::min(kRecordsPerBlock, count)) * kPlayerRecordSize);
  for (int first = 1; first <= count; first += kRecordsPerBlock) {
    const std::span<uint8_t> block =
        RecordsIn(buffer, std::min(kRecordsPerBlock, count - first + 1));
    ReadRecords(file, first, block);
    if (!visit(first, block)) return;
  }
}

// Each run of records close together is one read, and one write from its
// first repaired record to its last.
void PlayerFile::Repair(std::span<const int> numbers,
                        const std::function<bool(int, std::span<uint8_t>)>& repair) {
  SharedFile& file = OpenedForChange();
  const int count = Count();
  for (const int n : numbers)
    if (n < 1 || n > count) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const std::span<uint8_t> buffer =
      numbers.empty() ? std::span<uint8_t>()
                      : Buffer(static_cast<size_t>(kRecordsPerBlock) * kPlayerRecordSize);
  for (size_t start = 0; start < numbers.size();) {
    const int first = numbers[start];
    size_t end = start + 1;
    while (end < numbers.size() && numbers[end] - first < kRecordsPerBlock &&
           static_cast<size_t>(numbers[end] - numbers[end - 1] - 1) * kPlayerRecordSize <=
               kRepairGap)
      ++end;
    const std::span<uint8_t> run = RecordsIn(buffer, numbers[end - 1] - first + 1);
    ReadRecords(file, first, run);
    size_t from = run.size(), to = 0;
    for (size_t i = start; i < end; ++i) {
      const size_t at = static_cast<size_t>(numbers[i] - first) * kPlayerRecordSize;
      if (!repair(numbers[i], run.subspan(at, kPlayerRecordSize))) continue;
      from = std::min(from, at);
      to = at + kPlayerRecordSize;
    }
    if (to > from)
      file.WriteAt(OffsetOf(first) + static_cast<int64_t>(from), run.subspan(from, to - from));
    start = end;
  }
}

void PlayerFile::Sync() {
  if (written_) Opened().SyncData();
  written_ = false;
}

void PlayerFile::Close() {
  if (file_) {
    if (written_) file_->SyncData();
    file_->Close();
  }
  file_.reset();
  written_ = false;
}

void PlayerFile::ReleaseThenClose() {
  if (file_) file_->Unlock();
  Close();
}

}  // namespace soe
