// When a waiting door must next look at the call: the keyboard time-out,
// the minute the caller's time runs out, the input call's own limit, the
// status line's 30-second mark while someone can see it, and a line whose
// hang-up only shows when asked. Between these it sleeps on its
// descriptors alone, so an idle caller costs nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "framework/door_session.h"

namespace soe {
namespace {

constexpr double kStatusInterval = 30;
// Wake just past the moment, so that the next pass sees it.
constexpr double kWakeMargin = 0.001;

double SecondsToNextStatusMark(const WallTime& now) {
  const double ofDay = now.SecondsOfDay();
  return (std::floor(ofDay / kStatusInterval) + 1) * kStatusInterval - ofDay;
}

}  // namespace

double DoorSession::TimeRunsOutAt() {
  const double now = MonotonicNow();
  if (accounts_.minutesLeftNow() < 2) return now;
  const double at = accounts_.ExpiryMark();
  if (at > now) return at;
  // That mark has passed without a redraw of the status line to count it.
  UpdateTimeAccounts();
  return now;
}

double DoorSession::SecondsUntilDue(double callDue) {
  const double now = MonotonicNow();
  double due = callDue;
  due = std::min(due, supervisor_.KeyboardDue());
  due = std::min(due, TimeRunsOutAt());
  if (platform_.console.Attached())
    due = std::min(due, now + SecondsToNextStatusMark(platform_.clock.Now()));
  if (!user().localMode && output_.link() != nullptr)
    due = std::min(due, now + output_.link()->CarrierCheckSeconds());
  return std::max(0.0, due - now) + kWakeMargin;
}

void DoorSession::WaitForInputOrDue(double callDue) {
  const double seconds = SecondsUntilDue(callDue);
  std::array<InputSource*, 2> sources{};
  size_t count = 0;
  if (!user().localMode && output_.link() != nullptr) sources[count++] = output_.link();
  sources[count++] = &platform_.console;
  platform_.clock.WaitForInput(std::span<InputSource* const>(sources.data(), count), seconds);
}

}  // namespace soe
