#pragma once
// The machine's clocks: local wall time, CLOCK_MONOTONIC for durations,
// and poll() over the sources' descriptors for waiting.

#include "platform/clock.h"

namespace soe {

class SystemClock : public Clock {
 public:
  WallTime Now() const override;
  double Monotonic() const override;
  void Sleep(double seconds) override;
  void WaitForInput(std::span<InputSource* const> sources, double seconds) override;
};

}  // namespace soe
