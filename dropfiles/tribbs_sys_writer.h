#pragma once
// TRIBBS.SYS written back: 18 lines.

#include <string>
#include <vector>

#include "dropfiles/door_user.h"

namespace soe {

std::vector<std::string> TribbsSysLines(const DoorUser& user, const NodeConfig& config,
                                        int minutesLeftNow);

}  // namespace soe
