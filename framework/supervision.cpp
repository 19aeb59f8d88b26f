// Supervision of the call: the minute accounts, the inactivity limit, the
// end of the caller's time and the loss of carrier. Durations run on the
// monotonic clock, so a clock set by hand or a daylight-saving change
// neither expires a caller nor gives minutes away; what is shown comes
// from the wall clock.

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "framework/door_session.h"
#include "platform/checked_math.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace soe {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;
constexpr int kDefaultTimeout = 300;
constexpr int kShortestTimeout = 60;

// "Keyboard timeout after 4.0 minutes . . .": whole minutes, then the
// remaining seconds as hundredths of a minute.
std::string KeyboardTimeoutText(int timeout) {
  return "Keyboard timeout after " + std::to_string(timeout / 60) + "." +
         std::to_string(timeout % 60 * 100 / 60) + " minutes . . .";
}

bool InCarrierCheckWindow(long long idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

}  // namespace

int32_t DoorSession::SecondsOfDay() const {
  const WallTime now = platform_.clock.Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

void DoorSession::Delay(int n) {
  PresentLocal();
  platform_.clock.Sleep(DelaySeconds(n));
}

void DoorSession::MarkActivity() {
  lastActivity = SecondsOfDay();
  lastActivityMonotonic_ = MonotonicNow();
}

long long DoorSession::WholeSecondsSince(double monotonic) const {
  return static_cast<long long>(std::floor(MonotonicNow() - monotonic));
}

int DoorSession::EffectiveKeyboardTimeout() const {
  return keyboardTimeout < kShortestTimeout ? kDefaultTimeout : keyboardTimeout;
}

void DoorSession::ApplySendStallLimit() {
  // A caller whose terminal stops reading is gone after as long as one who
  // stops typing.
  if (link_ != nullptr) link_->SetSendStallLimit(EffectiveKeyboardTimeout());
}

void DoorSession::CheckIdle(int32_t& lastActivityOfDay) {
  // A call that is over is not timed out a second time.
  if (CallEnded()) return;
  // The idle time runs from the monotonic mark taken with every key; the
  // time of day in lastActivity is what is shown.
  if (lastActivityMonotonic_ <= 0) {
    lastActivityOfDay = SecondsOfDay();
    lastActivityMonotonic_ = MonotonicNow();
  }
  const long long idle = WholeSecondsSince(lastActivityMonotonic_);
  if (keyboardTimeout < kShortestTimeout) keyboardTimeout = kDefaultTimeout;

  if (idle > keyboardTimeout) {
    NewLine(2);
    DoorPrint(KeyboardTimeoutText(keyboardTimeout), 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    Delay(3);
    StartShutdown(CallEnd::kKeyboardTimeout);
    return;
  }
  if (minutesLeftNow < 2) {
    NewLine(1);
    DoorPrint("Sorry, but your time has expired!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    StartShutdown(CallEnd::kTimeExpired);
    return;
  }
  screen_.SetCursor(cursorRow, cursorCol);
  RecheckCarrier(idle);
}

void DoorSession::RecheckCarrier(long long idle) {
  // Closing and reopening the line here would drop a caller on standard
  // input or a socket and could lower DTR on a modem: the line stays open
  // and only its carrier is looked at again.
  const bool remote = user.connectSpeed != "LOCAL" || !user.localMode;
  if (!InCarrierCheckWindow(idle) || !remote || link_ == nullptr) return;
  if (PollCarrier()) {
    CarrierLost();
  } else {
    user.localMode = false;
  }
}

void DoorSession::AnchorTimeAccounts() {
  if (accountsStartMinute_ == doorStartMinute && accountsStartMonotonic_ == doorStartMonotonic_)
    return;
  // Minutes in the door count the minute marks passed since the start
  // minute began, as the wall clock shows them, but on the monotonic
  // clock: find where that minute began once.
  double sinceStartMinute = platform_.clock.Now().SecondsOfDay() - doorStartMinute * 60.0;
  if (sinceStartMinute < 0) sinceStartMinute += kSecondsPerDay;
  accountsAnchor_ = MonotonicNow() - sinceStartMinute;
  accountsStartMinute_ = doorStartMinute;
  accountsStartMonotonic_ = doorStartMonotonic_;
}

void DoorSession::UpdateTimeAccounts() {
  const double now = MonotonicNow();
  AnchorTimeAccounts();
  const long long minutesInDoor = static_cast<long long>(std::floor((now - accountsAnchor_) / 60));
  long long usedBeforeDoor = static_cast<long long>(doorStartMinute) - user.logonMinute;
  if (usedBeforeDoor < 0) usedBeforeDoor += kMinutesPerDay;
  long long left = static_cast<long long>(user.minutesLeft) - sysopTimeAdjust - minutesInDoor;
  if (left < 1) left = 0;
  try {
    user.minutesUsed = CheckedNarrow<int16_t>(usedBeforeDoor + minutesInDoor);
    minutesLeftNow = CheckedNarrow<int16_t>(left);
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  }
}

void DoorSession::CarrierLost() {
  if (exitOnCallEnd) {
    if (user.localDisplay) {
      ClearScreen(0);
      static constexpr std::string_view kLost = "Carrier lost ...";
      screen_.PutText(10, 20, kLost, Attribute{12, 0, false});
      screen_.PutText(10, 20 + static_cast<int>(kLost.size()), " Loading " + config.bbsName,
                      Attribute{11, 0, false});
    }
    DoorExit("N");
  }
  carrierDropped = true;
  user.localMode = true;
  CloseCallerLink();
  StartShutdown(CallEnd::kCallerGone);
}

void DoorSession::StartShutdown(CallEnd cause) {
  if (callEnd_ == CallEnd::kOngoing) callEnd_ = cause;
  if (exitOnCallEnd) DoorExit(FarewellModeFor(callEnd_));
}

bool DoorSession::PollCarrier() {
  // SIGHUP and SIGTERM are the hang-up of a line the door cannot see.
  return (link_ != nullptr && link_->SerialCarrierLost()) || HangupSignals::Received();
}

}  // namespace soe
