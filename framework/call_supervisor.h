#pragma once
// The state of the call: whether and why it has ended, when the caller last
// did something, the keyboard limit, and whether the carrier dropped. One
// cause ends a call (the first); every input returns at once from then on.

#include <cstdint>

#include "framework/call_end.h"
#include "platform/clock.h"

namespace soe {

class CallSupervisor {
 public:
  explicit CallSupervisor(const Clock& clock) : clock_(clock) {}

  // A new call: activity now, the framework ending the program at its end.
  void Start();

  // The caller (or the sysop) did something: the idle time starts again.
  void MarkActivity();
  // Whole seconds since the last activity (taken now when there is none).
  long long IdleSeconds();
  // True once the idle time is over the keyboard limit; a limit under a
  // minute is taken as the default five minutes from then on.
  bool KeyboardTimedOut(long long idle);
  // The monotonic moment the keyboard limit is passed; infinity before any
  // activity.
  double KeyboardDue() const;
  int16_t keyboardTimeout() const { return keyboardTimeout_; }
  void SetKeyboardTimeout(int16_t seconds) { keyboardTimeout_ = seconds; }
  // The keyboard limit in force: the default for one under a minute.
  int EffectiveKeyboardTimeout() const;

  // Keeps the first cause; later ones change nothing.
  void End(CallEnd cause) {
    if (callEnd_ == CallEnd::kOngoing) callEnd_ = cause;
  }
  CallEnd callEnd() const { return callEnd_; }
  bool Ended() const { return callEnd_ != CallEnd::kOngoing; }

  // True: the framework ends the program as soon as the call ends (a door
  // with nothing of its own to save). The game turns it off right after
  // start-up and ends every call through its own quit.
  bool exitOnCallEnd() const { return exitOnCallEnd_; }
  void SetExitOnCallEnd(bool exit) { exitOnCallEnd_ = exit; }

  bool carrierDropped() const { return carrierDropped_; }
  void NoteCarrierDropped() { carrierDropped_ = true; }

 private:
  const Clock& clock_;
  CallEnd callEnd_ = CallEnd::kOngoing;
  bool exitOnCallEnd_ = true;
  bool carrierDropped_ = false;
  int16_t keyboardTimeout_ = 0;
  // The idle time runs from here, on the monotonic clock.
  double lastActivityMonotonic_ = 0;
};

}  // namespace soe
