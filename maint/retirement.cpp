/*
 * Retires a player by queuing the mailbox deletion in the shared change set, then either renaming
 * the record or dropping it, depending on whether anyone is online. The caller finds that out with
 * the scan of the raw records and passes the answer in.
 */
#include "maint/retirement.h"

#include <cerrno>
#include <system_error>

#include "game/records/mailbox.h"
#include "platform/run_time_error.h"

namespace soe {

namespace fs = std::filesystem;

bool AnyoneOnline(std::span<const uint8_t> records) {
  // A partial record at the end is skipped: 300 bytes are read at 0 and 129, since 258 + 129
  // exceeds 300.
  for (size_t at = 0; at + kPlayerRecordSize <= records.size(); at += kPlayerRecordSize) {
    if (PlayerRecordView(records.subspan(at, kPlayerRecordSize)).Online() == 'Y') return true;
  }
  return false;
}

void MailboxRemover::Remove(int playerNumber) {
  // Checked once, at the first removal, so a run that retires nobody needs no mail directory.
  if (!checkedDirectory_) CheckDirectory();
  changes_.RemoveFile(MailboxPath({}, playerNumber));
}

void MailboxRemover::CheckDirectory() {
  const fs::path dir = gameDir_ / kMailDirName;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) ThrowErrno(fs::exists(dir, ec) ? ENOTDIR : ENOENT, dir.string());
  checkedDirectory_ = true;
}

std::optional<PlayerRecord> Retire(PlayerRecord record, bool anyoneOnline,
                                   MailboxRemover& mailboxes) {
  mailboxes.Remove(record.PlayerNumber);
  if (!anyoneOnline) return std::nullopt;
  // Record numbers stay as they are while somebody plays.
  record.UserName = kDeletedName;
  record.Alias = kDeletedName;
  return record;
}

}  // namespace soe
