#include "framework/time_accounts.h"

#include <cmath>

#include "platform/checked_math.h"

namespace soe {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;

}  // namespace

void TimeAccounts::Start() {
  sysopTimeAdjust_ = 0;
  doorStartMinute_ = static_cast<int16_t>(clock_.Now().MinuteOfDay());
  doorStartMonotonic_ = clock_.Monotonic();
}

void TimeAccounts::Anchor() {
  if (anchorStartMinute_ == doorStartMinute_ && anchorStartMonotonic_ == doorStartMonotonic_)
    return;
  // Minutes in the door count the minute marks passed since the start
  // minute began, as the wall clock shows them, but on the monotonic
  // clock: find where that minute began once.
  double sinceStartMinute = clock_.Now().SecondsOfDay() - doorStartMinute_ * 60.0;
  if (sinceStartMinute < 0) sinceStartMinute += kSecondsPerDay;
  anchor_ = clock_.Monotonic() - sinceStartMinute;
  anchorStartMinute_ = doorStartMinute_;
  anchorStartMonotonic_ = doorStartMonotonic_;
}

void TimeAccounts::Update() {
  const double now = clock_.Monotonic();
  Anchor();
  const long long minutesInDoor = static_cast<long long>(std::floor((now - anchor_) / 60));
  long long usedBeforeDoor = static_cast<long long>(doorStartMinute_) - user_.logonMinute;
  if (usedBeforeDoor < 0) usedBeforeDoor += kMinutesPerDay;
  long long left = static_cast<long long>(user_.minutesLeft) - sysopTimeAdjust_ - minutesInDoor;
  if (left < 1) left = 0;
  user_.minutesUsed = CheckedNarrow<int16_t>(usedBeforeDoor + minutesInDoor);
  minutesLeftNow_ = CheckedNarrow<int16_t>(left);
}

double TimeAccounts::ExpiryMark() {
  // The accounts say "time expired" from the minute mark at which fewer
  // than two minutes are left.
  Anchor();
  return anchor_ + 60.0 * (static_cast<double>(user_.minutesLeft) - sysopTimeAdjust_ - 1);
}

}  // namespace soe
