#pragma once
// DOOR32.SYS: the 11 lines today's BBS servers write for native doors. It
// names the link the caller is on; nothing is written back.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kDoor32SysLines = 11;
// A step of the readers before the port is open, so an error is seen
// locally; distinct from DOOR.SYS so the log tells them apart.
inline constexpr int kDoor32SysLocation = 70;

void ReadDoor32Sys(const TextDropFile& file, const WallTime& now, DoorUser& user);

}  // namespace soe
