#pragma once
// USERINFO.DAT: up to 19 lines, read after the DOOR.SYS beside it; it
// overrides only what its own lines carry.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"

namespace soe {

inline constexpr size_t kUserinfoDatLines = 19;
inline constexpr int kUserinfoDatLocation = 75;

void ReadUserinfoDat(const TextDropFile& file, DoorUser& user);

}  // namespace soe
