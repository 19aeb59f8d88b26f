#pragma once
// DORINFOx.DEF written back: 12 lines, 13 when the BBS wrote a 13th.

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> DorinfoDefLines(const DoorUser& user, int minutesLeftNow);

}  // namespace soe
