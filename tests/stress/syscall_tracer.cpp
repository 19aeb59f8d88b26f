#include "tests/stress/syscall_tracer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace soe::stress {
namespace {

// The descriptor names a file (or a directory, for its sync), not the
// caller's line, a pipe, a device or the door's own error stream.
bool IsFileDescriptor(pid_t pid, unsigned long long fd) {
  if (fd <= 2) return false;
  char target[512];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string name(target, static_cast<size_t>(n));
  return name[0] == '/' && name.rfind("/dev/", 0) != 0 && name.rfind("/proc/", 0) != 0;
}

bool ChangesAFile(pid_t pid, const user_regs_struct& regs) {
  switch (regs.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fchmod:
    case SYS_fchown:
      return IsFileDescriptor(pid, regs.rdi);
    case SYS_truncate:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_link:
    case SYS_linkat:
    case SYS_mkdir:
    case SYS_mkdirat:
    case SYS_rmdir:
    case SYS_symlink:
      return true;
    case SYS_open:
      return (regs.rsi & (O_CREAT | O_TRUNC)) != 0;
    case SYS_openat:
      return (regs.rdx & (O_CREAT | O_TRUNC)) != 0;
    default:
      return false;
  }
}

void KillAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, __WALL) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

}  // namespace

TraceResult TraceFileCalls(pid_t pid, std::optional<KillPoint> point) {
  TraceResult result;
  int status = 0;
  if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return result;
  if (::ptrace(PTRACE_SEIZE, pid, nullptr,
               reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
    KillAndReap(pid);
    return result;
  }
  result.traced = true;
  ::kill(pid, SIGCONT);
  bool inCall = false, counted = false;
  int signal = 0;
  for (;;) {
    if (::waitpid(pid, &status, __WALL) != pid) return result;
    if (WIFEXITED(status) || WIFSIGNALED(status)) return result;
    if (!WIFSTOPPED(status)) continue;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80)) {
      if (!inCall) {
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        counted = ChangesAFile(pid, regs);
        if (counted) ++result.fileCalls;
        if (counted && point && result.fileCalls == point->call &&
            point->when == KillWhen::kBefore) {
          result.killed = true;
          KillAndReap(pid);
          return result;
        }
      } else if (counted && point && result.fileCalls == point->call &&
                 point->when == KillWhen::kAfter) {
        result.killed = true;
        KillAndReap(pid);
        return result;
      }
      inCall = !inCall;
    } else if (status >> 16 == PTRACE_EVENT_STOP) {
      signal = 0;  // a group stop: carry on
    } else {
      signal = stop == SIGSTOP ? 0 : stop;  // handed on to the child
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    signal = 0;
  }
}

}  // namespace soe::stress
