/*
 * Opens the player file under an exclusive lock, completes any journaled change while that lock is
 * held, and hands the open file to the caller. The public functions differ in what a missing file
 * means: create it, return nothing, or return no bytes.
 */
#include "maint/player_file_lock.h"

#include "game/records/change_journal.h"
#include "game/records/player_record.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

SharedFile Lock(const MaintContext& context, SharedFile::Create create) {
  SharedFile file =
      SharedFile::Open(context.gameDir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                       SharedFile::Lock::kExclusive, create, context.retry, context.clock);
  // Must follow the open: recovery works on the locked file, so no reader here sees a half-made
  // change.
  RecoverChanges(file, context.gameDir, context.retry, context.clock);
  return file;
}

}  // namespace

SharedFile LockPlayerFile(const MaintContext& context) {
  return Lock(context, SharedFile::Create::kYes);
}

std::optional<SharedFile> LockPlayerFileIfPresent(const MaintContext& context) {
  try {
    return Lock(context, SharedFile::Create::kNo);
  } catch (const RunTimeError& e) {
    // A lock or device error is passed on, not mistaken for an absent file.
    if (e.number() == err::kFileNotFound) return std::nullopt;
    throw;
  }
}

std::vector<uint8_t> ReadPlayerFile(const MaintContext& context) {
  std::optional<SharedFile> file = LockPlayerFileIfPresent(context);
  if (!file) return {};
  std::vector<uint8_t> bytes = file->ReadAll();
  file->Close();
  return bytes;
}

}  // namespace soe
