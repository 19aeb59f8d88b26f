// What waiting and printing cost on the real clock and a real socket link:
// the CPU a DoorInput uses while a caller types nothing for 30 seconds,
// and the bytes per second DoorPrint gets through to the caller.

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "framework/door_session.h"
#include "platform/environment.h"
#include "platform/signals.h"
#include "platform/system_clock.h"
#include "platform/system_link_factory.h"
#include "platform/system_random.h"
#include "platform/terminal_console.h"

namespace {

constexpr int kIdleSeconds = 30;
constexpr int kPrints = 200000;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A remote ANSI colour caller, mirrored locally, with time to spare.
void PrepareCaller(soe::DoorSession& door, soe::Clock& clock) {
  const int minute = clock.Now().MinuteOfDay();
  door.user.localMode = 0;
  door.user.ansiOn = -1;
  door.user.colorOn = -1;
  door.user.localDisplay = -1;
  door.user.connectSpeed = "38400";
  door.user.userName = "Bench Caller";
  door.user.minutesLeft = 999;
  door.user.logonMinute = static_cast<int16_t>(minute);
  door.doorStartMinute = static_cast<int16_t>(minute);
  door.keyboardTimeout = 240;
  door.screen().SetWindow(1, 23);
  door.UpdateTimeAccounts();
}

void MeasureIdleWait(soe::DoorSession& door, soe::Clock& clock) {
  const double cpuBefore = CpuSeconds();
  const double wallBefore = clock.Monotonic();
  door.DoorInput(1, kIdleSeconds, 7, 0, 1, "", 0, 0, 5, 1, 0);
  const double cpu = CpuSeconds() - cpuBefore;
  std::printf("DoorInput waiting %.1f s with no key: %.4f CPU seconds (goal below 0.05)\n",
              clock.Monotonic() - wallBefore, cpu);
}

void MeasurePrintThroughput(soe::DoorSession& door, soe::Clock& clock, int peer, int doorEnd) {
  std::atomic<long long> received{0};
  std::thread reader([&] {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(peer, buffer, sizeof buffer);
      if (n <= 0) return;
      received += n;
    }
  });
  const long long before = received.load();
  const double start = clock.Monotonic();
  for (int i = 0; i < kPrints; ++i)
    door.DoorPrint("The }Black Knight} strikes you for ^12^ points of damage!", 10, 0, 0, 0,
                   1 + i % 23, 1, 0, 0, 0, 1);
  // Everything sent is counted once the caller has read it all.
  shutdown(doorEnd, SHUT_WR);
  reader.join();
  const double seconds = clock.Monotonic() - start;
  const double bytes = static_cast<double>(received.load() - before);
  std::printf(
      "DoorPrint to a socket link: %.0f bytes per second (%d prints, %.0f bytes, mirrored "
      "locally)\n",
      bytes / seconds, kPrints, bytes);
}

}  // namespace

int main() {
  soe::HangupSignals::Install();
  soe::SystemClock clock;
  soe::ProcessEnvironment environment;
  soe::SystemLinkFactory links(clock, environment);
  std::unique_ptr<soe::ConsoleTerminal> console = soe::MakeDetachedConsole();
  soe::SystemRandom random(clock);

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    std::perror("socketpair");
    return 1;
  }
  soe::DoorSession door(soe::DoorPlatform{clock, *console, links, environment, random,
                                          std::filesystem::temp_directory_path()});
  PrepareCaller(door, clock);
  soe::LinkRequest request;
  request.kind = soe::LinkRequest::Kind::kDescriptor;
  request.descriptor = pair[0];
  // The caller's socket, as a BBS would hand it over.
  door.AttachLinkForTest(links.SerialOpen(request));

  MeasureIdleWait(door, clock);
  MeasurePrintThroughput(door, clock, pair[1], pair[0]);
  close(pair[1]);
  return 0;
}
