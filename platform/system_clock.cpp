#include "platform/system_clock.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/signals.h"

namespace soe {
namespace {

timespec ToTimespec(double seconds) {
  if (!(seconds > 0)) return {0, 0};
  const double whole = std::floor(seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole);
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
  if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
  return ts;
}

}  // namespace

WallTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     ts.tv_nsec};
}

double SystemClock::Monotonic() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void SystemClock::Sleep(double seconds) {
  timespec remaining = ToTimespec(seconds);
  // Resume after other signals; a hang-up ends the pause so the door gets
  // to its next safe point at once.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    if (HangupSignals::Received()) return;
  }
}

void SystemClock::WaitForInput(std::span<InputSource* const> sources, double seconds) {
  std::vector<int> descriptors, writers, hangUps;
  for (InputSource* source : sources) {
    if (source == nullptr) continue;
    if (source->InputBuffered()) return;
    source->AppendPollDescriptors(descriptors);
    source->AppendWriteDescriptors(writers);
    source->AppendHangUpDescriptors(hangUps);
  }
  std::vector<pollfd> fds;
  // A socket whose peer has closed shows it with POLLRDHUP, so what the
  // wait saw tells a hang-up as well as input.
  for (int fd : descriptors) fds.push_back({fd, POLLIN | POLLRDHUP, 0});
  for (int fd : writers) fds.push_back({fd, POLLOUT, 0});
  // No events asked: only POLLHUP, POLLERR or POLLNVAL end the wait.
  for (int fd : hangUps) fds.push_back({fd, 0, 0});
  const timespec timeout = ToTimespec(seconds);
  // A waiting door may sleep for minutes: a hang-up signal that comes
  // between its last look and the wait must still end the wait at once.
  // The signals are held until ppoll lets them in atomically.
  sigset_t hangups, before;
  sigemptyset(&hangups);
  sigaddset(&hangups, SIGHUP);
  sigaddset(&hangups, SIGTERM);
  sigprocmask(SIG_BLOCK, &hangups, &before);
  // One wait; EINTR (a signal) simply returns to the caller's checks.
  int ready = -1;
  if (!HangupSignals::Received()) ready = ppoll(fds.data(), fds.size(), &timeout, &before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // An interrupted wait saw nothing for certain.
  if (ready < 0) return;
  std::vector<WaitSight> sights;
  sights.reserve(fds.size());
  for (const pollfd& p : fds)
    sights.push_back({p.fd, (p.revents & POLLIN) != 0,
                      (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0});
  for (InputSource* source : sources)
    if (source != nullptr) source->SawInWait(sights);
}

}  // namespace soe
