#pragma once
// CALLINFO.BBS written back: always 36 lines.

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> CallinfoBbsLines(const DoorUser& user, int minutesLeftNow);

}  // namespace soe
