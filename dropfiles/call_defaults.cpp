/*
 * Sets the call-history fields to fixed values and takes the logon minute from the time text just
 * stored.
 */
#include "dropfiles/call_defaults.h"

#include "dropfiles/conversions.h"

namespace soe {

void ApplyFreshCallDefaults(const WallTime& now, DoorUser& user) {
  user.localDisplay = true;
  user.timesOn = 1;
  user.lastDateOn = "01-01-80";
  user.logonTime = now.HoursMinutes();
  user.logonMinute = MinuteOfDay(user.logonTime);
}

}  // namespace soe
