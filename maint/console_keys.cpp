#include "maint/console_keys.h"

#include "platform/signals.h"

namespace soe {

int WaitForKey(ConsoleTerminal& console, Clock& clock) {
  InputSource* const sources[] = {&console};
  // SIGTERM or SIGHUP ends the wait as a console that went away would, so
  // that the program leaves through its ordinary way and restores the
  // terminal.
  while (console.Attached() && !HangupSignals::Received()) {
    if (const int key = console.ReadKey(); key != 0) return key;
    clock.WaitForInput(sources, 1.0);
  }
  return 0;
}

}  // namespace soe
