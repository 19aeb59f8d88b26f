#pragma once
// The caller's minutes: how many were used before the door and in it, how
// many are left, and the sysop's adjustment. Durations run on the monotonic
// clock, so a clock set by hand or a daylight-saving change neither
// expires a caller nor gives minutes away; what is shown comes from the
// wall clock.

#include <cstdint>

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

class TimeAccounts {
 public:
  // `user` holds the minutes the BBS granted and receives the minutes used.
  TimeAccounts(const Clock& clock, DoorUser& user) : clock_(clock), user_(user) {}

  // The door starts now: its start minute, and no sysop adjustment yet.
  void Start();
  // Counts the minute marks passed; throws RunTimeError when a figure no
  // longer fits its field.
  void Update();
  // The monotonic moment from which fewer than two minutes are left (it
  // may have passed).
  double ExpiryMark();

  int16_t doorStartMinute() const { return doorStartMinute_; }
  void SetDoorStartMinute(int16_t minute) { doorStartMinute_ = minute; }
  // Minutes taken away by the sysop (negative: given).
  int16_t sysopTimeAdjust() const { return sysopTimeAdjust_; }
  void SetSysopTimeAdjust(int16_t minutes) { sysopTimeAdjust_ = minutes; }
  // Minutes left as of the last Update.
  int16_t minutesLeftNow() const { return minutesLeftNow_; }
  void SetMinutesLeftNow(int16_t minutes) { minutesLeftNow_ = minutes; }

 private:
  void Anchor();

  const Clock& clock_;
  DoorUser& user_;
  int16_t doorStartMinute_ = 0;
  int16_t sysopTimeAdjust_ = 0;
  int16_t minutesLeftNow_ = 0;
  double doorStartMonotonic_ = 0;
  // Where the door's start minute began on the monotonic clock, and the
  // start it was found for.
  double anchor_ = 0;
  int16_t anchorStartMinute_ = -1;
  double anchorStartMonotonic_ = -1;
};

}  // namespace soe
