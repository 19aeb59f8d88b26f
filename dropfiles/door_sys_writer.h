#pragma once
// DOOR.SYS written back: as many lines as the BBS wrote (32 to 52), the
// time the caller has left now on lines 18 and 19.

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> DoorSysLines(const DoorUser& user, int minutesLeftNow);

}  // namespace soe
