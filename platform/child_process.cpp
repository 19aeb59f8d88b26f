/*
 * Restores default signal handling and an empty mask before exec, because ignored signals and
 * blocked ones would otherwise carry over into the new program.
 */
#include "platform/child_process.h"

#include <signal.h>

#include <initializer_list>

namespace soe {

void ResetSignalsForChild() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGCHLD}) {
    ::sigaction(sig, &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace soe
