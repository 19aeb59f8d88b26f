#pragma once
// A clock that moves only when the code waits: Sleep and WaitForInput
// advance it at once, so tests never sleep for real.

#include <ctime>
#include <functional>
#include <utility>

#include "platform/clock.h"

namespace soe::test {

class TestClock : public Clock {
 public:
  // Starts at the given wall time; monotonic time starts at 1000 s.
  explicit TestClock(WallTime start = {2026, 3, 14, 10, 0, 0, 0});

  WallTime Now() const override;
  double Monotonic() const override { return monotonic_; }
  void Sleep(double seconds) override {
    ++sleeps_;
    Advance(seconds);
    if (onSleep_) onSleep_(seconds);
  }
  // Runs after each Sleep with its length: what another process does while
  // the code pauses.
  void OnSleep(std::function<void(double)> action) { onSleep_ = std::move(action); }
  void WaitForInput(std::span<InputSource* const> sources, double seconds) override;

  void Advance(double seconds);
  // Moves the wall clock only (a clock set by hand, a DST change).
  void JumpWall(double seconds) { wallOffset_ += seconds; }
  // The same jump, made once the clock has advanced `afterSeconds` more:
  // a change in the middle of something the code waits through.
  void JumpWallAfter(double afterSeconds, double seconds) {
    pendingJumpAt_ = monotonic_ + afterSeconds;
    pendingJump_ = seconds;
  }
  void SetWall(WallTime t);
  double slept() const { return slept_; }
  int sleeps() const { return sleeps_; }

 private:
  time_t startEpoch_ = 0;
  double elapsed_ = 0;
  double wallOffset_ = 0;
  std::function<void(double)> onSleep_;
  double monotonic_ = 1000;
  double slept_ = 0;
  int sleeps_ = 0;
  double pendingJumpAt_ = 0;
  double pendingJump_ = 0;
};

}  // namespace soe::test
