// Runs a program under ptrace and kills it (SIGKILL) at one of its
// file-changing system calls: before the call is carried out, or just
// after it returned. Stands in for `soe` where a test starts a node, so the
// node's caller link is the one the test set up.
//
//   SOE_KILL_PROGRAM  the program to run, with this program's arguments
//   SOE_KILL_AT       "<n> before" or "<n> after"; 0 (or unset) kills never
//   SOE_KILL_ONLY     counts only calls on paths that hold this text
//   SOE_KILL_REPORT   a file that gets the number of calls counted
//
// Which calls change a file is the crash tests' own tracer's decision.
// The exit status is the program's, or 128 + 9 when it was killed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "tests/stress/syscall_tracer.h"

namespace {

constexpr int kCannotRun = 125;

std::optional<soe::stress::KillPoint> KillPointFromEnvironment() {
  const char* at = std::getenv("SOE_KILL_AT");
  if (at == nullptr) return std::nullopt;
  const int call = static_cast<int>(std::strtol(at, nullptr, 10));
  if (call <= 0) return std::nullopt;
  return soe::stress::KillPoint{call, std::strstr(at, "after") != nullptr
                                          ? soe::stress::KillWhen::kAfter
                                          : soe::stress::KillWhen::kBefore};
}

int Run(char** argv) {
  const char* program = std::getenv("SOE_KILL_PROGRAM");
  if (program == nullptr) return kCannotRun;
  const char* only = std::getenv("SOE_KILL_ONLY");

  const pid_t child = ::fork();
  if (child < 0) return kCannotRun;
  if (child == 0) {
    ::raise(SIGSTOP);  // for the tracer to take it
    argv[0] = const_cast<char*>(program);
    ::execv(program, argv);
    ::_exit(127);
  }
  const soe::stress::TraceResult result =
      soe::stress::TraceFileCalls(child, KillPointFromEnvironment(), only ? only : "");
  if (!result.traced) return kCannotRun;
  if (result.killed) return 128 + SIGKILL;
  if (const char* report = std::getenv("SOE_KILL_REPORT"))
    std::ofstream(report) << result.fileCalls;
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : 128 + WTERMSIG(result.status);
}

}  // namespace

int main(int, char** argv) { return Run(argv); }
