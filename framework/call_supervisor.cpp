/*
 * Measures the caller's idle time on the monotonic clock and holds it against the keyboard limit.
 */
#include "framework/call_supervisor.h"

#include <cmath>
#include <limits>

namespace soe {
namespace {

constexpr int kDefaultTimeout = 300;
constexpr int kShortestTimeout = 60;

}  // namespace

void CallSupervisor::Start() {
  MarkActivity();
  // Turned on again here, so a game that ends calls itself must turn it off after Start.
  exitOnCallEnd_ = true;
  carrierDropped_ = false;
}

void CallSupervisor::MarkActivity() { lastActivityMonotonic_ = clock_.Monotonic(); }

long long CallSupervisor::IdleSeconds() {
  // Zero stands for no activity yet; the count then starts now, giving 0.
  if (lastActivityMonotonic_ <= 0) MarkActivity();
  return static_cast<long long>(std::floor(clock_.Monotonic() - lastActivityMonotonic_));
}

bool CallSupervisor::KeyboardTimedOut(long long idle) {
  // Stores the limit in force, so a setting of 30 reads as 300 afterwards.
  keyboardTimeout_ = EffectiveKeyboardTimeout();
  return idle > keyboardTimeout_;
}

double CallSupervisor::KeyboardDue() const {
  // The limit is passed once the idle whole seconds exceed it.
  if (lastActivityMonotonic_ <= 0) return std::numeric_limits<double>::infinity();
  return lastActivityMonotonic_ + EffectiveKeyboardTimeout() + 1;
}

int CallSupervisor::EffectiveKeyboardTimeout() const {
  return keyboardTimeout_ < kShortestTimeout ? kDefaultTimeout : keyboardTimeout_;
}

}  // namespace soe
