#pragma once
// A real program killed at one of its file-changing system calls, in the
// style of SQLite's crash tests: the tracer takes a child that stopped
// itself before its exec, counts every call that changes a file (a write
// or truncate of a file, a sync, a rename, link or unlink, a create) and
// kills the child (SIGKILL) on entering the chosen one or on its return.

#include <sys/types.h>

#include <optional>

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
};

// Traces `pid` (our child, stopped by SIGSTOP before its exec) until it
// ends or is killed at `point`, and reaps it.
TraceResult TraceFileCalls(pid_t pid, std::optional<KillPoint> point);

}  // namespace soe::stress
