#pragma once
// The local console on a real terminal (raw keyboard, screen drawn by
// difference), or a console with no terminal at all.

#include <memory>

#include "platform/console.h"
#include "platform/environment.h"

namespace soe {

// `localRun`: "LOCAL" on the command line, so the program's own terminal
// is the console. Otherwise SOE_CONSOLE names a tty, or the program's own
// terminal is used when standard input is one; else there is none. When
// the terminal may be the caller's line (the own terminal, or a named one
// that standard input, output or error also is) nothing is drawn on it
// before the first key is read, by when the caller link has taken it (and
// ReleaseIfUsing has detached the console) if it is.
std::unique_ptr<ConsoleTerminal> OpenLocalConsole(const Environment& environment, bool localRun);

// A console with no terminal: nothing drawn, no keys.
std::unique_ptr<ConsoleTerminal> MakeDetachedConsole();

}  // namespace soe
