#include "platform/system_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "platform/signals.h"
#include "platform/system_random.h"
#include "tests/support/test_clock.h"

namespace soe {
namespace {

class PipeSource : public InputSource {
 public:
  PipeSource() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~PipeSource() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  int PollDescriptor() const override { return fds_[0]; }
  bool InputBuffered() const override { return buffered; }
  void Put() { ASSERT_EQ(write(fds_[1], "k", 1), 1); }
  bool buffered = false;

 private:
  int fds_[2] = {-1, -1};
};

TEST(SystemClock, WaitForInputReturnsOnBufferedOrReadyInput) {
  SystemClock clock;
  PipeSource idle, ready;
  InputSource* sources[] = {&idle, &ready};
  // Input already buffered: no wait at all, even with a long timeout.
  ready.buffered = true;
  double start = clock.Monotonic();
  clock.WaitForInput(sources, 30);
  EXPECT_LT(clock.Monotonic() - start, 5);
  // Input already written to a descriptor: poll wakes at once.
  ready.buffered = false;
  ready.Put();
  start = clock.Monotonic();
  clock.WaitForInput(sources, 30);
  EXPECT_LT(clock.Monotonic() - start, 5);
}

// A hang-up that came after the door's last look, just before it waits,
// ends the wait at once rather than after minutes of sleep.
TEST(SystemClock, AHangUpSignalBeforeTheWaitEndsItAtOnce) {
  HangupSignals::Install();
  HangupSignals::ResetForTest();
  SystemClock clock;
  PipeSource idle;
  InputSource* sources[] = {&idle};
  raise(SIGHUP);
  const double start = clock.Monotonic();
  clock.WaitForInput(sources, 30);
  EXPECT_LT(clock.Monotonic() - start, 5);
  HangupSignals::ResetForTest();
}

TEST(SystemClock, WallTimeIsLocalTimeWithNanoseconds) {
  SystemClock clock;
  const WallTime now = clock.Now();
  const time_t t = time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  EXPECT_EQ(now.year, tm.tm_year + 1900);
  EXPECT_GE(now.nanosecond, 0);
  EXPECT_LT(now.nanosecond, 1000000000L);
  const double a = clock.Monotonic();
  EXPECT_GE(clock.Monotonic(), a);
}

TEST(SystemRandom, DrawsStayInRangeAndReplayFromTheSameTimeOfDay) {
  test::TestClock clock({2026, 3, 14, 21, 7, 55, 123456789});
  SystemRandom a(clock), b(clock);
  a.ReseedFromTimeOfDay();
  b.ReseedFromTimeOfDay();
  bool sawOne = false, sawTop = false;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Draw(6);
    EXPECT_EQ(x, b.Draw(6));
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 6);
    sawOne |= x == 1;
    sawTop |= x == 6;
  }
  EXPECT_TRUE(sawOne && sawTop);
  clock.Advance(0.000001);
  b.ReseedFromTimeOfDay();
  a.ReseedFromTimeOfDay();
  EXPECT_EQ(a.Draw(1000000), b.Draw(1000000));
}

// Draws reseeded within one tick of 1/18.2 s (a knight and its surprise roll)
// must not repeat each other: the seed takes the clock's full resolution.
TEST(SystemRandom, ReseedsWithinOneTickGiveDifferentDraws) {
  test::TestClock clock({2026, 3, 14, 21, 7, 55, 123456789});
  SystemRandom random(clock);
  std::vector<int> first, second;
  random.ReseedFromTimeOfDay();
  for (int i = 0; i < 8; ++i) first.push_back(random.Draw(1000000));
  clock.Advance(0.000001);
  random.ReseedFromTimeOfDay();
  for (int i = 0; i < 8; ++i) second.push_back(random.Draw(1000000));
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace soe
