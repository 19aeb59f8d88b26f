#include "maint/daily_maintenance.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "game/records/mailbox.h"
#include "game/records/player_record.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

namespace fs = std::filesystem;

// The work file of the pass as it used to be made; the new player file is
// now written beside "player.dat" under a name of its own and renamed over
// it, so one left by an interrupted pass of old is only removed.
constexpr const char* kOldWorkFileName = "maint.tmp";

std::span<const uint8_t> RecordAt(const std::vector<uint8_t>& bytes, size_t n) {
  return std::span<const uint8_t>(bytes).subspan(n * kPlayerRecordSize, kPlayerRecordSize);
}

bool AnyoneOnline(const std::vector<uint8_t>& bytes, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    if (PlayerRecordView(RecordAt(bytes, n)).Online() == 'Y') return true;
  }
  return false;
}

// Deletes retired players' mailboxes; a mailbox that is not there is no
// error, a missing MAIL directory is.
class MailboxRemover {
 public:
  explicit MailboxRemover(const fs::path& gameDir) : gameDir_(gameDir) {}

  void Remove(int playerNumber) {
    if (!checkedDirectory_) CheckDirectory();
    const fs::path mailbox = MailboxPath(gameDir_, playerNumber);
    std::error_code ec;
    fs::remove(mailbox, ec);
    if (ec) ThrowErrno(ec.value(), mailbox.string());
  }

 private:
  void CheckDirectory() {
    const fs::path dir = gameDir_ / kMailDirName;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
      ThrowErrno(fs::exists(dir, ec) ? ENOTDIR : ENOENT, dir.string());
    checkedDirectory_ = true;
  }

  fs::path gameDir_;
  bool checkedDirectory_ = false;
};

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

MaintenanceTally RunMaintenancePass(const MaintContext& context) {
  const fs::path playerPath = context.gameDir / kPlayerFileName;
  SharedFile file =
      SharedFile::Open(playerPath, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                       SharedFile::Create::kYes, context.retry, context.clock);
  const std::vector<uint8_t> old = file.ReadAll();
  MaintenanceTally tally;
  const size_t count = old.size() / kPlayerRecordSize;
  tally.records = static_cast<int>(count);
  const bool anyoneOnline = AnyoneOnline(old, count);

  std::vector<uint8_t> fresh;
  fresh.reserve(count * kPlayerRecordSize);
  MailboxRemover mailboxes(context.gameDir);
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
    mailboxes.Remove(record.PlayerNumber);
    if (anyoneOnline) {
      // Record numbers stay as they are while somebody plays.
      record.UserName = kDeletedName;
      record.Alias = kDeletedName;
      Append(fresh, record);
      ++tally.markedDeleted;
    } else {
      ++tally.dropped;
    }
  }

  ReplaceFileContents(playerPath, fresh);
  file.Close();
  RemoveOldWorkFile(context.gameDir);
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

  RunMaintenancePass(context);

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
