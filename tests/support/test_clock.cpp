/*
 * Wall time is an epoch start plus elapsed seconds plus an offset for jumps; monotonic time is a
 * separate count that SetWall and jumps leave alone. Sleeping and waiting both go through Advance,
 * which moves the two together.
 */
#include "tests/support/test_clock.h"

#include <algorithm>
#include <cmath>

namespace soe::test {

TestClock::TestClock(WallTime start) { SetWall(start); }

void TestClock::SetWall(WallTime t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  startEpoch_ = timegm(&tm);
  elapsed_ = t.nanosecond / 1e9;
  wallOffset_ = 0;
}

WallTime TestClock::Now() const {
  const double total = elapsed_ + wallOffset_;
  // Floor rather than truncation keeps the nanoseconds non-negative after a backward jump: a total
  // of -0.75 gives second -1 and 250,000,000 ns.
  const double whole = std::floor(total);
  time_t t = startEpoch_ + static_cast<time_t>(whole);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<long>((total - whole) * 1e9)};
}

void TestClock::Advance(double seconds) {
  if (seconds <= 0) return;
  elapsed_ += seconds;
  monotonic_ += seconds;
  slept_ += seconds;
  if (pendingJump_ != 0 && monotonic_ >= pendingJumpAt_) {
    wallOffset_ += pendingJump_;
    pendingJump_ = 0;
  }
}

void TestClock::WaitForInput(std::span<InputSource* const> sources, double seconds) {
  for (InputSource* s : sources)
    if (s != nullptr && s->InputBuffered()) return;
  double until = monotonic_ + std::max(0.0, seconds);
  // Input already due counts as due now; at 1000, a 5 s wait with input scripted for 1002 advances
  // 2 s.
  for (InputSource* s : sources)
    if (s != nullptr) until = std::min(until, std::max(monotonic_, s->ScriptedInputAt()));
  Advance(until - monotonic_);
  for (InputSource* s : sources)
    if (s != nullptr) s->DeliverScripted(monotonic_);
}

}  // namespace soe::test
