/*
 * Supplies the default behaviour of input sources and the text forms of the wall time. By default
 * a source has no scripted input, ignores what a wait saw, and offers at most its one read
 * descriptor.
 */
#include "platform/clock.h"

#include <cstdio>
#include <limits>

namespace soe {

// Infinity lies later than any deadline, so it never shortens a wait.
double InputSource::ScriptedInputAt() const { return std::numeric_limits<double>::infinity(); }
void InputSource::DeliverScripted(double) {}
void InputSource::SawInWait(std::span<const WaitSight>) {}

void InputSource::AppendPollDescriptors(std::vector<int>& descriptors) const {
  const int fd = PollDescriptor();
  if (fd >= 0) descriptors.push_back(fd);
}

void InputSource::AppendWriteDescriptors(std::vector<int>&) const {}
void InputSource::AppendHangUpDescriptors(std::vector<int>&) const {}

// 01:02:03 and half a second gives 3600 + 120 + 3 + 0.5 = 3723.5.
double WallTime::SecondsOfDay() const {
  return hour * 3600.0 + minute * 60.0 + second + nanosecond / 1e9;
}

std::string WallTime::Date() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month, day, year);
  return buf;
}

std::string WallTime::HoursMinutes() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

std::string WallTime::Time() const {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
  return buf;
}

}  // namespace soe
