#pragma once
// DOOR.SYS: up to 52 lines, one value each.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kDoorSysLines = 52;
inline constexpr int kDoorSysLocation = 30;

// Fills `user` from the lines of a DOOR.SYS; `now` stands in for a missing
// logon time. Holds the lines for the write-back.
void ReadDoorSys(const TextDropFile& file, const WallTime& now, DoorUser& user);

}  // namespace soe
