#include "maint/player_file_lock.h"

#include "game/records/change_journal.h"
#include "game/records/player_record.h"

namespace soe {

// A change that a killed node or pass left in the journal is completed
// before anything is read.
SharedFile LockPlayerFile(const MaintContext& context) {
  SharedFile file = SharedFile::Open(context.gameDir / kPlayerFileName,
                                     SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                                     SharedFile::Create::kYes, context.retry, context.clock);
  RecoverChanges(file, context.gameDir, context.retry, context.clock);
  return file;
}

}  // namespace soe
