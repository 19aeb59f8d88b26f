#include "maint/daily_maintenance.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "game/records/change_journal.h"
#include "game/records/leftover_files.h"
#include "game/records/player_record.h"
#include "maint/player_file_lock.h"
#include "maint/retirement.h"
#include "platform/little_endian.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

namespace fs = std::filesystem;

// The work file of the pass as it used to be made; the new player file is
// now written in place through the journal, so one left by an interrupted
// pass of old is only removed.
constexpr const char* kOldWorkFileName = "maint.tmp";

int16_t CountedUp(int16_t daysAbsent) {
  // A record kept as "DELETED" night after night must not wrap round to a
  // negative count and come back as a player.
  return daysAbsent == std::numeric_limits<int16_t>::max() ? daysAbsent
                                                           : static_cast<int16_t>(daysAbsent + 1);
}

// A player who stays: counted up, alive and well. Only those three fields
// change, in place; every other byte is the file's own.
void Revive(std::span<uint8_t> record, int16_t daysAbsent) {
  le::PutInt16(record, PlayerRecordView::kDaysAbsentOffset, daysAbsent);
  record[PlayerRecordView::kDeadOffset] = 'N';
  le::PutInt16(record, PlayerRecordView::kHealthOffset, 100);
}

void RemoveOldWorkFile(const fs::path& gameDir) {
  std::error_code ec;
  fs::remove(gameDir / kOldWorkFileName, ec);  // leftover junk: a failure changes nothing
}

}  // namespace

void RemoveLeftoverFiles(const std::filesystem::path& gameDir) {
  RemoveLeftoverTempFiles(gameDir);
  RemoveOldWorkFile(gameDir);
}

namespace {

// What the last pass left: its date and the checksum of the player file it
// wrote.
std::string PassMark(const std::string& date, uint32_t playerFileChecksum) {
  char checksum[9];
  std::snprintf(checksum, sizeof checksum, "%08X", playerFileChecksum);
  return date + " " + checksum + "\r\n";
}

// The player file is summed only when the mark is tonight's: on the first
// pass of a night the date alone tells.
bool PassAlreadyRan(const fs::path& gameDir, const std::string& date,
                    std::span<const uint8_t> playerFile) {
  std::error_code ec;
  const fs::path path = gameDir / kPassMarkFileName;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  const std::string mark(bytes.begin(), bytes.end());
  return mark.starts_with(date + " ") && mark == PassMark(date, ChecksumOf(playerFile));
}

}  // namespace

MaintenanceTally RunMaintenancePass(const MaintContext& context, PassRepeat repeat) {
  SharedFile file = LockPlayerFile(context);
  RemoveLeftoverFiles(context.gameDir);
  // The file's own bytes become the new file: records are changed where
  // they are and moved up over the dropped ones, so a full file costs no
  // second buffer and no decoding of the players who stay.
  std::vector<uint8_t> records = file.ReadAll();
  MaintenanceTally tally;
  const size_t count = records.size() / kPlayerRecordSize;
  tally.records = static_cast<int>(count);
  const bool anyoneOnline = AnyoneOnline(records);
  const std::string today = context.clock.Now().Date();
  if (repeat == PassRepeat::kOncePerNight && PassAlreadyRan(context.gameDir, today, records)) {
    tally.alreadyDone = true;
    file.Close();
    return tally;
  }
  records.resize(count * kPlayerRecordSize);  // an incomplete last record goes

  // The new file and the retired players' mailboxes change as one: the
  // new records are in place and synced before a mailbox goes, and a pass
  // killed at any point leaves the old state or, completed by whoever
  // takes the lock next, the whole new one.
  ChangeSet changes;
  MailboxRemover mailboxes(context.gameDir, changes);
  const std::span<uint8_t> all(records);
  size_t kept = 0;
  for (size_t n = 0; n < count; ++n) {
    const std::span<uint8_t> record = all.subspan(n * kPlayerRecordSize, kPlayerRecordSize);
    const int16_t daysAbsent = CountedUp(le::Int16(record, PlayerRecordView::kDaysAbsentOffset));
    const std::span<uint8_t> place = all.subspan(kept * kPlayerRecordSize, kPlayerRecordSize);
    if (daysAbsent < kRetirementDays) {
      Revive(record, daysAbsent);
      if (kept != n) std::copy(record.begin(), record.end(), place.begin());
      ++kept;
      ++tally.revived;
      continue;
    }
    PlayerRecord retired = PlayerRecord::Decode(record);
    retired.DaysAbsent = daysAbsent;
    if (const auto stays = Retire(std::move(retired), anyoneOnline, mailboxes)) {
      const PlayerRecordBytes bytes = stays->Encode();
      std::copy(bytes.begin(), bytes.end(), place.begin());
      ++kept;
      ++tally.markedDeleted;
    } else {
      ++tally.dropped;
    }
  }
  records.resize(kept * kPlayerRecordSize);

  const uint32_t checksum = changes.ReplacePlayerFile(std::move(records));
  changes.ReplaceFile(kPassMarkFileName, PassMark(today, checksum));
  CommitChanges(file, context.gameDir, changes, context.retry, context.clock);
  file.Close();
  return tally;
}

void RunDailyMaintenance(const MaintContext& context, MaintOutput& output, bool unattended) {
  if (unattended) {
    output.ClearScreen();
    output.SetColour(14, 0);
    output.Print("Sagas of Eld Maintenance...");
    output.LineBreak();
    output.SetColour(15, 0);
    output.LineBreak();
  } else {
    output.SetColour(15, 0);
    output.MoveTo(18, 18);
  }
  output.Print("Performing Daily Maintenance for ");
  output.SetColour(11, 0);
  output.Print(context.clock.Now().Date());
  output.LineBreak();
  output.SetColour(15, 0);
  output.Show();
  context.clock.Sleep(kMaintPauseSeconds);

  RunMaintenancePass(context, unattended ? PassRepeat::kOncePerNight : PassRepeat::kAlways);

  if (unattended) {
    output.LineBreak();
  } else {
    output.MoveTo(19, 28);
  }
  output.Print("Maintenance complete...");
  output.LineBreak();
  output.Show();
  context.clock.Sleep(kMaintPauseSeconds);
  if (unattended) {
    output.SetColour(7, 0);
    output.Print("   ");
    output.LineBreak();
  } else {
    output.MoveTo(18, 18);
    output.Print(std::string(47, ' '));
    output.MoveTo(19, 28);
    output.Print(std::string(25, ' '));
  }
  output.Show();
}

}  // namespace soe
