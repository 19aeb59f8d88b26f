#pragma once
// SFDOORS.DAT written back: 32 lines, 33 when the BBS wrote a 33rd.

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> SfdoorsDatLines(const DoorUser& user, int minutesLeftNow);

}  // namespace soe
