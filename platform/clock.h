#pragma once
// Time comes in from outside: the wall clock for what is shown and stored,
// a monotonic clock for durations, and the one place where the door waits.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soe {

struct WallTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  long nanosecond = 0;

  // Seconds after midnight with the fraction.
  double SecondsOfDay() const;
  std::string Date() const;          // mm-dd-yyyy
  std::string HoursMinutes() const;  // hh:mm
  std::string Time() const;          // hh:mm:ss
  int MinuteOfDay() const { return hour * 60 + minute; }
};

// What one wait saw on a descriptor it watched.
struct WaitSight {
  int fd = -1;
  bool readable = false;  // input, or an end of file, is waiting
  bool gone = false;      // hung up, broken or not open
};

// Something the door can wait on: a caller link or the local keyboard.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Descriptor to poll for reading, or -1 when there is none.
  virtual int PollDescriptor() const = 0;
  // Appends every descriptor to poll for reading (a source that waits on
  // several, such as a console with a monitor socket, lists them all); by
  // default the one PollDescriptor, when there is one.
  virtual void AppendPollDescriptors(std::vector<int>& descriptors) const;
  // Appends the descriptors whose output waits for room (a watcher that
  // fell behind): a wait ends as soon as one of them can take more. None
  // by default.
  virtual void AppendWriteDescriptors(std::vector<int>& descriptors) const;
  // Appends descriptors watched for a hang-up alone (the output side of a
  // caller on two pipes); none by default.
  virtual void AppendHangUpDescriptors(std::vector<int>& descriptors) const;
  // True when input is already buffered and no wait is needed.
  virtual bool InputBuffered() const = 0;
  // Monotonic time at which scripted input becomes available (test sources
  // only); real sources answer infinity.
  virtual double ScriptedInputAt() const;
  // Called by a test clock once its time has reached `now` while the door
  // waits: scripted input due by then arrives. Real sources ignore it.
  virtual void DeliverScripted(double now);
  // Called by the system clock as a wait ends, with what it saw on every
  // descriptor watched: a look made at once after it may stand on that
  // instead of asking the system again. Ignored by default.
  virtual void SawInWait(std::span<const WaitSight> sights);
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallTime Now() const = 0;
  // Seconds on a clock that never jumps; for durations only.
  virtual double Monotonic() const = 0;
  virtual void Sleep(double seconds) = 0;
  // Blocks until one of `sources` has input or `seconds` have passed.
  virtual void WaitForInput(std::span<InputSource* const> sources, double seconds) = 0;
};

// The PC timer tick: Delay(n) waits n x 18 ticks of 1/18.2 s.
inline constexpr double kTicksPerSecond = 18.2;
inline double DelaySeconds(int n) { return n <= 0 ? 0.0 : n * 18 / kTicksPerSecond; }

}  // namespace soe
