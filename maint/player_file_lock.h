#pragma once
// How soemaint takes "player.dat": opened read-write under the exclusive
// lock that every node honours, created empty when missing. Every job of
// soemaint that reads or changes players goes through here.

#include "maint/maint_context.h"
#include "platform/shared_file.h"

namespace soe {

SharedFile LockPlayerFile(const MaintContext& context);

}  // namespace soe
