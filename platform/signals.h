#pragma once
// SIGHUP and SIGTERM count as loss of carrier at the next safe point;
// SIGPIPE is ignored. The handler only sets a flag; the door polls it.

namespace soe {

class HangupSignals {
 public:
  // Installs the handlers (once per process).
  static void Install();
  // True once SIGHUP or SIGTERM arrived.
  static bool Received();
  // For tests: forget a received signal.
  static void ResetForTest();
};

}  // namespace soe
