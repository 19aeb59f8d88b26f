#pragma once
// Waiting for the sysop's next key without burning CPU.

#include "platform/clock.h"
#include "platform/console.h"

namespace soe {

// The next key code from the console, waiting in the clock until one
// comes; 0 once the console has no terminal (it went away) or the program
// was told to end (SIGTERM, SIGHUP).
int WaitForKey(ConsoleTerminal& console, Clock& clock);

}  // namespace soe
