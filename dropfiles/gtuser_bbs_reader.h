#pragma once
// GTUSER.BBS: one line of blank-separated fields; the port and node come
// from the node configuration. Never written back.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kGtuserBbsLines = 1;
inline constexpr int kGtuserBbsLocation = 45;

void ReadGtuserBbs(const TextDropFile& file, const NodeConfig& config, const WallTime& now,
                   DoorUser& user);

// The security level a first character stands for.
int32_t GtuserSecurityLevel(char first);

}  // namespace soe
