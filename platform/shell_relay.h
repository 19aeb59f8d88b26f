#pragma once
// Relays a shell's terminal to a watcher and the watcher's keys to the
// shell, until the shell ends or the watcher goes.

#include "platform/pty_shell.h"
#include "platform/watcher_connection.h"

namespace soe {

// Returns when the shell has ended (its last output sent on) or the
// watcher has gone: it closed the connection, or took nothing of what
// waits for it for half a minute (then it is dropped). The shell's output
// waits while the watcher is behind, as on a slow terminal.
void RelayShellToWatcher(PtyShell& shell, WatcherConnection& watcher);

}  // namespace soe
