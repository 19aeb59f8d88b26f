#include "maint/console_keys.h"

namespace soe {

int WaitForKey(ConsoleTerminal& console, Clock& clock) {
  InputSource* const sources[] = {&console};
  while (console.Attached()) {
    if (const int key = console.ReadKey(); key != 0) return key;
    clock.WaitForInput(sources, 1.0);
  }
  return 0;
}

}  // namespace soe
