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
#include <optional>
#include <string>
#include <thread>

#include "bench/report_line.h"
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
  door.user().localMode = false;
  door.user().ansiOn = true;
  door.user().colorOn = true;
  door.user().localDisplay = true;
  door.user().connectSpeed = "38400";
  door.user().userName = "Bench Caller";
  door.user().minutesLeft = 999;
  door.user().logonMinute = static_cast<int16_t>(minute);
  door.accounts().SetDoorStartMinute(static_cast<int16_t>(minute));
  door.supervisor().SetKeyboardTimeout(240);
  door.screen().SetWindow(1, 23);
  door.UpdateTimeAccounts();
}

void MeasureIdleWait(soe::DoorSession& door, soe::Clock& clock) {
  const double cpuBefore = CpuSeconds();
  const double wallBefore = clock.Monotonic();
  door.DoorInput(1, kIdleSeconds, 7, 0, 1, "", 0, 0, 5, 1, 0);
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = clock.Monotonic() - wallBefore;
  std::printf("DoorInput waiting %.1f s with no key: %.4f CPU seconds (goal below 0.05)\n", wall,
              cpu);
  // A loop that polls for the key burns the whole wait on the CPU.
  char baseline[64];
  std::snprintf(baseline, sizeof baseline, "a polling loop: %.1f CPU s", wall);
  soe::bench::PrintFigure({"idle_input_cpu", "CPU of a DoorInput waiting 30 s for no key", cpu,
                           "CPU s", baseline, cpu / wall, "below 0.05 CPU s", cpu < 0.05});
}

// Reads everything from `peer` until the other end shuts down; the count
// is complete once the thread is joined.
std::thread CountReceived(int peer, std::atomic<long long>& received) {
  return std::thread([peer, &received] {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(peer, buffer, sizeof buffer);
      if (n <= 0) return;
      received += n;
    }
  });
}

// The same number of bytes in the same number of plain write() calls to a
// socket: what the link itself allows, without the door around it.
double PlainWriteBytesPerSecond(size_t bytesPerWrite, soe::Clock& clock) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  std::atomic<long long> received{0};
  std::thread reader = CountReceived(pair[1], received);
  const std::string chunk(bytesPerWrite, 'x');
  const double start = clock.Monotonic();
  for (int i = 0; i < kPrints; ++i) {
    for (size_t sent = 0; sent < chunk.size();) {
      const ssize_t n = write(pair[0], chunk.data() + sent, chunk.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  shutdown(pair[0], SHUT_WR);
  reader.join();
  const double seconds = clock.Monotonic() - start;
  close(pair[0]);
  close(pair[1]);
  return static_cast<double>(received.load()) / seconds;
}

void MeasurePrintThroughput(soe::DoorSession& door, soe::Clock& clock, int peer, int doorEnd) {
  std::atomic<long long> received{0};
  std::thread reader = CountReceived(peer, received);
  const double start = clock.Monotonic();
  for (int i = 0; i < kPrints; ++i)
    door.DoorPrint("The }Black Knight} strikes you for ^12^ points of damage!", 10, 0, 0, 0,
                   1 + i % 23, 1, 0, 0, 0, 1);
  // Everything sent is counted once the caller has read it all.
  shutdown(doorEnd, SHUT_WR);
  reader.join();
  const double seconds = clock.Monotonic() - start;
  const double bytes = static_cast<double>(received.load());
  const double rate = bytes / seconds;
  std::printf(
      "DoorPrint to a socket link: %.0f bytes per second (%d prints, %.0f bytes, mirrored "
      "locally)\n",
      rate, kPrints, bytes);

  const double plain = PlainWriteBytesPerSecond(static_cast<size_t>(bytes / kPrints), clock);
  std::printf("plain writes of the same sizes to a socket: %.0f bytes per second\n", plain);
  char baseline[64];
  std::snprintf(baseline, sizeof baseline, "plain socket writes: %.3g bytes/s", plain);
  soe::bench::PrintFigure({"print_bytes_per_second", "DoorPrint output to a socket link", rate,
                           "bytes/s", baseline, rate / plain, "", std::nullopt});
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
