#pragma once
// TRIBBS.SYS: up to 18 lines, used as read (blanks kept unless noted). It
// also names the sysop, which overrides the node configuration.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kTribbsSysLines = 18;
inline constexpr int kTribbsSysLocation = 73;

void ReadTribbsSys(const TextDropFile& file, const WallTime& now, NodeConfig& config,
                   DoorUser& user);

}  // namespace soe
