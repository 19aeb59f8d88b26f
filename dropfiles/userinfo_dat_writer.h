#pragma once
// USERINFO.DAT written back: 19 lines (the DOOR.SYS beside it is left as
// it was).

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> UserinfoDatLines(const DoorUser& user, int minutesLeftNow);

}  // namespace soe
