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
#include "platform/run_time_error.h"

namespace soe {

namespace {

namespace fs = std::filesystem;

// The work file of the pass as it used to be made; the new player file is
// now written in place through the journal, so one left by an interrupted
// pass of old is only removed.
constexpr const char* kOldWorkFileName = "maint.tmp";

std::span<const uint8_t> RecordAt(const std::vector<uint8_t>& bytes, size_t n) {
  return std::span<const uint8_t>(bytes).subspan(n * kPlayerRecordSize, kPlayerRecordSize);
}

int16_t CountedUp(int16_t daysAbsent) {
  // A record kept as "DELETED" night after night must not wrap round to a
  // negative count and come back as a player.
  return daysAbsent == std::numeric_limits<int16_t>::max() ? daysAbsent
                                                           : static_cast<int16_t>(daysAbsent + 1);
}

void Append(std::vector<uint8_t>& out, const PlayerRecord& record) {
  const PlayerRecordBytes bytes = record.Encode();
  out.insert(out.end(), bytes.begin(), bytes.end());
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
std::string PassMark(const std::string& date, std::span<const uint8_t> playerFile) {
  char checksum[9];
  std::snprintf(checksum, sizeof checksum, "%08X", ChecksumOf(playerFile));
  return date + " " + checksum + "\r\n";
}

bool PassAlreadyRan(const fs::path& gameDir, const std::string& mark) {
  std::error_code ec;
  const fs::path path = gameDir / kPassMarkFileName;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end()) == mark;
}

}  // namespace

MaintenanceTally RunMaintenancePass(const MaintContext& context, PassRepeat repeat) {
  SharedFile file = LockPlayerFile(context);
  RemoveLeftoverFiles(context.gameDir);
  const std::vector<uint8_t> old = file.ReadAll();
  MaintenanceTally tally;
  const size_t count = old.size() / kPlayerRecordSize;
  tally.records = static_cast<int>(count);
  const bool anyoneOnline = AnyoneOnline(old);
  const std::string today = context.clock.Now().Date();
  if (repeat == PassRepeat::kOncePerNight &&
      PassAlreadyRan(context.gameDir, PassMark(today, old))) {
    tally.alreadyDone = true;
    file.Close();
    return tally;
  }

  // The new file and the retired players' mailboxes change as one: the
  // new records are in place and synced before a mailbox goes, and a pass
  // killed at any point leaves the old state or, completed by whoever
  // takes the lock next, the whole new one.
  ChangeSet changes;
  std::vector<uint8_t> fresh;
  fresh.reserve(count * kPlayerRecordSize);
  MailboxRemover mailboxes(context.gameDir, changes);
  for (size_t n = 0; n < count; ++n) {
    PlayerRecord record = PlayerRecord::Decode(RecordAt(old, n));
    record.DaysAbsent = CountedUp(record.DaysAbsent);
    if (record.DaysAbsent < kRetirementDays) {
      record.Dead = 'N';
      record.Health = 100;
      Append(fresh, record);
      ++tally.revived;
      continue;
    }
    if (const auto kept = Retire(std::move(record), anyoneOnline, mailboxes)) {
      Append(fresh, *kept);
      ++tally.markedDeleted;
    } else {
      ++tally.dropped;
    }
  }

  changes.ReplaceFile(kPassMarkFileName, PassMark(today, fresh));
  changes.ReplacePlayerFile(std::move(fresh));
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
