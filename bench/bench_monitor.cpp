// What the sysop monitor costs the door: the time a Present takes when a
// watcher is attached and reading, against drawing the frame alone, and the
// longest Present while a watcher has stopped reading (the door must never
// wait for it).

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/report_line.h"
#include "platform/monitor_console.h"
#include "platform/screen_renderer.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"

namespace {

using Clock = std::chrono::steady_clock;

// The timed loops average over this many frames, so one slow frame moves the reported figure by
// only a two-thousandth of its delay.
constexpr int kFrames = 2000;
constexpr int kStallFrames = 400;
constexpr double kStallGoalMilliseconds = 10;

// A fresh directory for the socket, removed at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's inside the string it is given, so the pattern has to be a writable
    // string. When it fails, path_ stays empty, which main tests before doing anything else.
    std::string pattern = (std::filesystem::temp_directory_path() / "soe-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload taking an error_code reports a failed removal instead of throwing, as a
    // destructor must not let an exception out.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Returns a connected blocking socket that the caller closes, or -1. A UNIX stream connect
// completes once the listener has queued it, before any accept, so one thread can call this first
// and Attach afterwards.
int Connect(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the array holds leaves the zero from the initialiser at the end, so
  // the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Takes the watcher's connection through the door's own wait.
bool Attach(soe::MonitorConsole& console) {
  soe::SystemClock clock;
  soe::InputSource* sources[] = {&console};
  // Gives up after 50 rounds, so a watcher that never attaches ends the benchmark instead of
  // hanging it. The key read is thrown away; only WatcherAttached decides.
  for (int tries = 0; tries < 50 && !console.WatcherAttached(); ++tries) {
    clock.WaitForInput(sources, 0.1);
    console.ReadKey();
  }
  return console.WatcherAttached();
}

// Frame `n`: every cell changed, in a colour of its own.
void PaintFrame(soe::LocalScreen& screen, int n) {
  // The letter moves on with each frame and wraps after Z: frame 25 is all Z, frame 26 all A. The
  // colour byte n + r also moves by one per frame and wraps at 256, so no row repeats its previous
  // frame.
  const std::string row(soe::kScreenCols, static_cast<char>('A' + n % 26));
  for (int r = 1; r <= soe::kScreenRows; ++r)
    screen.PutText(r, 1, row, soe::Attribute::FromByte(static_cast<uint8_t>(n + r)));
}

double RenderAloneMicroseconds() {
  soe::LocalScreen screen;
  soe::ScreenRenderer renderer;
  // Adding up the output sizes keeps the rendered result in use; a renderer that produced nothing
  // gives 0 instead of a time.
  size_t bytes = 0;
  const auto start = Clock::now();
  for (int n = 0; n < kFrames; ++n) {
    PaintFrame(screen, n);
    bytes += renderer.Render(screen).size();
  }
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  return bytes > 0 ? spent.count() / kFrames : 0;
}

double PresentToReadingWatcherMicroseconds(const std::filesystem::path& dir) {
  soe::MonitorConsole console(soe::MakeDetachedConsole(), dir);
  console.ServeNode(1);
  const int watcher = Connect(dir / soe::MonitorSocketName(1));
  if (watcher < 0 || !Attach(console)) return -1;
  // The reads block, so they need a thread of their own while this one presents. The loop ends
  // when read returns 0 or an error.
  std::thread reader([watcher] {
    char buffer[65536];
    while (::read(watcher, buffer, sizeof buffer) > 0) {
    }
  });
  soe::LocalScreen screen;
  const auto start = Clock::now();
  for (int n = 0; n < kFrames; ++n) {
    PaintFrame(screen, n);
    console.Present(screen);
  }
  const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
  // Asked before the shutdown below, which would itself end the connection and hide whether the
  // watcher lasted through the frames.
  const bool stayed = console.WatcherAttached();
  ::shutdown(watcher, SHUT_RDWR);
  // The shutdown wakes the blocked read, so the join can finish. Closing comes last, so the
  // descriptor is not closed under the reading thread.
  reader.join();
  ::close(watcher);
  // The time includes PaintFrame, as in RenderAloneMicroseconds, so the two averages can be
  // compared.
  return stayed ? spent.count() / kFrames : -1;
}

// Sets `dropped` only after a successful attach, so the caller must give it a starting value.
double LongestPresentWhileStalledMilliseconds(const std::filesystem::path& dir, bool& dropped) {
  soe::MonitorConsole console(soe::MakeDetachedConsole(), dir);
  console.ServeNode(2);
  const int watcher = Connect(dir / soe::MonitorSocketName(2));
  if (watcher < 0 || !Attach(console)) return -1;
  soe::LocalScreen screen;
  double longest = 0;
  for (int n = 0; n < kStallFrames; ++n) {
    PaintFrame(screen, n);
    // Painting stays outside the time. The maximum is kept because an average would hide a single
    // wait: one of 20 ms over 400 frames adds only 0.05 ms.
    const auto start = Clock::now();
    console.Present(screen);
    const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
    if (spent.count() > longest) longest = spent.count();
  }
  dropped = !console.WatcherAttached();
  ::close(watcher);
  return longest;
}

std::string Baseline(const char* what, double value, const char* unit) {
  char text[96];
  std::snprintf(text, sizeof text, "%s: %.1f %s", what, value, unit);
  return text;
}

}  // namespace

int main() {
  TempDir dir;
  if (dir.path().empty()) return 1;
  double renderAlone = 1e30;
  double present = 1e30;
  // The fastest of a few runs, as the other figures.
  for (int run = 0; run < 3; ++run) {
    renderAlone = std::min(renderAlone, RenderAloneMicroseconds());
    const double p = PresentToReadingWatcherMicroseconds(dir.path());
    // Checked before the minimum is taken, since -1 would win against every real time.
    if (p < 0) {
      std::printf("the watcher could not attach or was dropped while reading\n");
      return 1;
    }
    present = std::min(present, p);
  }
  bool dropped = false;
  const double stalled = LongestPresentWhileStalledMilliseconds(dir.path(), dropped);

  std::printf("Full-screen frame to a reading watcher: %.1f us (drawing alone %.1f us)\n", present,
              renderAlone);
  std::printf("Longest frame while the watcher reads nothing: %.3f ms; dropped: %s\n", stalled,
              dropped ? "yes" : "no");
  soe::bench::PrintFigure({"monitor_present", "Full-screen frame sent to a soewatch watcher",
                           present, "us", Baseline("drawing the frame alone", renderAlone, "us"),
                           present / renderAlone, "-", std::nullopt});
  // Both conditions must hold: a longest frame of 2.5 ms gives a ratio of 0.25, but the goal is
  // met only if the watcher was dropped too. A failed attach returns -1 and leaves `dropped`
  // false, so it shows as not met.
  soe::bench::PrintFigure({"monitor_stalled", "Longest frame while the watcher stops reading",
                           stalled, "ms", "the 10 ms goal", stalled / kStallGoalMilliseconds,
                           "below 10 ms, then dropped",
                           stalled < kStallGoalMilliseconds && dropped});
  return 0;
}
