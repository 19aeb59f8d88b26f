#pragma once
// USERS.SYS written back: the caller's user-file record and the PCBOARD.SYS
// beside it as for PCBOARD.SYS, then the USERS.SYS record.

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

// PCBoard's day number of a yymmdd date: 01 January 1900 is day 1.
int32_t PcboardDayNumber(const std::string& yymmdd);

std::vector<uint8_t> UpdatedUsersSysRecord(const DoorUser& user, int sysopTimeAdjust,
                                           const WallTime& now);

void WriteUsersSysFiles(const DoorUser& user, int minutesLeftNow, int sysopTimeAdjust,
                        Clock& clock);

}  // namespace soe
