#include "platform/signals.h"

#include <signal.h>

namespace soe {
namespace {

// The one mutable global of the program: a signal handler can do nothing
// but set a flag.
volatile sig_atomic_t hangupReceived = 0;

void OnHangup(int) { hangupReceived = 1; }

}  // namespace

void HangupSignals::Install() {
  struct sigaction action {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking poll() returns with EINTR so that the door
  // reaches its next check at once.
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool HangupSignals::Received() { return hangupReceived != 0; }

void HangupSignals::ResetForTest() { hangupReceived = 0; }

}  // namespace soe
