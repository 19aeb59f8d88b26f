#pragma once
// The formats that carry no call history (DOOR32.SYS, DORINFOx.DEF,
// TRIBBS.SYS) start every call alike: mirrored locally, a first call of
// the day at an unknown last date, logged on now.

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

void ApplyFreshCallDefaults(const WallTime& now, DoorUser& user);

}  // namespace soe
