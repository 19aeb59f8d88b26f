#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace soe {
namespace {

TEST(HangupSignals, HangupAndTerminateSetTheFlagAndPipeIsIgnored) {
  HangupSignals::Install();
  for (const int signal : {SIGHUP, SIGTERM}) {
    HangupSignals::ResetForTest();
    EXPECT_FALSE(HangupSignals::Received());
    ASSERT_EQ(raise(signal), 0);
    EXPECT_TRUE(HangupSignals::Received()) << signal;
  }
  HangupSignals::ResetForTest();
  ASSERT_EQ(raise(SIGPIPE), 0);  // would end the test program if not ignored
  EXPECT_FALSE(HangupSignals::Received());
}

}  // namespace
}  // namespace soe
