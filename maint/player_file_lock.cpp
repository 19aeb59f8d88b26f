#include "maint/player_file_lock.h"

#include "game/records/player_record.h"

namespace soe {

SharedFile LockPlayerFile(const MaintContext& context) {
  return SharedFile::Open(context.gameDir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                          SharedFile::Lock::kExclusive, SharedFile::Create::kYes, context.retry,
                          context.clock);
}

}  // namespace soe
