#pragma once
// SFDOORS.DAT: up to 33 lines.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kSfdoorsDatLines = 33;
inline constexpr int kSfdoorsDatLocation = 120;

void ReadSfdoorsDat(const TextDropFile& file, const WallTime& now, DoorUser& user);

// Seconds after midnight as SFDOORS shows a time: hours and minutes
// without leading zeros (34500 gives "9:35", 32700 gives "9:5").
std::string SfdoorsLogonTime(int32_t seconds);

}  // namespace soe
