#pragma once
// A real process killed at one of its system calls, in the style of
// SQLite's crash tests. One stepping loop for every kill test: the tracer
// takes a child that stopped itself (SIGSTOP) and watches each system call
// it enters; a watcher decides whether to kill (SIGKILL) the child there,
// before the call or on its return. The one place that decides which calls
// change a file (a write or truncate of a file, a sync, a change of mode
// or owner, a rename, link or unlink, a directory made or removed, an open
// that creates or truncates) lives here too.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace soe::stress {

enum class KillWhen { kBefore, kAfter };

struct KillPoint {
  int call = 1;  // from 1, in the order the child makes them
  KillWhen when = KillWhen::kBefore;
};

struct TraceResult {
  bool traced = false;  // false when ptrace is not allowed here
  bool killed = false;
  int fileCalls = 0;  // counted up to the kill, or all of them
  int status = 0;     // the child's wait status, when it ended on its own
};

// What to do with the system call the child is entering.
enum class AtCall { kGoOn, kKillBefore, kKillAfter };

// Sees the stopped child at the entry of each of its system calls.
using CallWatcher = std::function<AtCall(pid_t)>;

// Traces `pid` (our child, stopped by SIGSTOP) until it ends or `watch`
// has it killed, and reaps it. `fileCalls` is left at 0.
TraceResult TraceSystemCalls(pid_t pid, const CallWatcher& watch);

// Counts the calls that change a file (those on paths holding `only`, when
// given) and kills the child at `point` of them.
TraceResult TraceFileCalls(pid_t pid, std::optional<KillPoint> point, const std::string& only = {});

}  // namespace soe::stress
