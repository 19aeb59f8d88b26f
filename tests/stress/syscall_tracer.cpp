/*
 * Steps a child that stopped itself from one system call stop to the next, asking a watcher at
 * each entry whether to let it go on, kill it there or kill it on return. TraceSystemCalls owns
 * that loop and reaps the child. TraceFileCalls supplies a watcher that reads the child's
 * registers, counts the calls that change a file and picks the one to kill at. Where the calls are
 * not known (anything but x86-64), it kills the child and returns an untraced result.
 */
#include "tests/stress/syscall_tracer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace soe::stress {
namespace {

void KillAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  // A stop reported before the kill took effect can still come out of waitpid, so stops are
  // dropped until the death itself is collected.
  while (::waitpid(pid, &status, __WALL) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

#if defined(__x86_64__)

std::string DescriptorPath(pid_t pid, unsigned long long fd) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  // readlink adds no terminating zero, so its result gives the length. A failed call yields an
  // empty path, which NamesAFile turns down.
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The descriptor names a file (or a directory, for its sync), not the
// caller's line, a pipe, a device or the program's own standard streams.
bool NamesAFile(const std::string& path, unsigned long long fd) {
  // A socket or pipe link reads like "socket:[123]" or "pipe:[123]", without a leading slash, so
  // the test of the first character drops both.
  return fd > 2 && !path.empty() && path[0] == '/' && path.rfind("/dev/", 0) != 0 &&
         path.rfind("/proc/", 0) != 0;
}

// A string argument of the stopped child, read word by word.
std::string ChildString(pid_t pid, unsigned long long address) {
  std::string text;
  for (size_t i = 0; i < 4096; i += sizeof(long)) {
    // The word itself is the return value, so -1 can be real data. Only errno, cleared first,
    // tells a failed read.
    errno = 0;
    const long word = ::ptrace(PTRACE_PEEKDATA, pid, address + i, nullptr);
    if (errno != 0) break;
    const char* bytes = reinterpret_cast<const char*>(&word);
    for (size_t j = 0; j < sizeof(long); ++j) {
      if (bytes[j] == '\0') return text;
      text += bytes[j];
    }
  }
  return text;
}

// The path (or paths) a file-changing call works on; nothing when the
// call changes no file.
std::optional<std::string> FileChange(pid_t pid, const user_regs_struct& r) {
  // The call number is in orig_rax, because rax is overwritten for the result. Arguments follow in
  // rdi, rsi, rdx, r10, which is why the second path of renameat comes from r10.
  switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fchmod:
    case SYS_fchown: {
      std::string path = DescriptorPath(pid, r.rdi);
      if (!NamesAFile(path, r.rdi)) return std::nullopt;
      return path;
    }
    case SYS_open:
      if ((r.rsi & (O_CREAT | O_TRUNC)) == 0) return std::nullopt;
      return ChildString(pid, r.rdi);
    case SYS_openat:
      if ((r.rdx & (O_CREAT | O_TRUNC)) == 0) return std::nullopt;
      return ChildString(pid, r.rsi);
    case SYS_rename:
    case SYS_link:
    case SYS_symlink:
      // Both names are joined so that a search for `only` matches either the old or the new one.
      return ChildString(pid, r.rdi) + " " + ChildString(pid, r.rsi);
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
      return ChildString(pid, r.rsi) + " " + ChildString(pid, r.r10);
    case SYS_unlink:
    case SYS_truncate:
    case SYS_mkdir:
    case SYS_rmdir:
      return ChildString(pid, r.rdi);
    case SYS_unlinkat:
    case SYS_mkdirat:
      return ChildString(pid, r.rsi);
    default:
      return std::nullopt;
  }
}

bool ChangesAFile(pid_t pid, const std::string& only) {
  user_regs_struct regs{};
  if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return false;
  const std::optional<std::string> path = FileChange(pid, regs);
  return path && (only.empty() || path->find(only) != std::string::npos);
}

constexpr bool kKnowsTheCalls = true;

#else

// The tracer knows x86-64 system calls only.
bool ChangesAFile(pid_t, const std::string&) { return false; }
constexpr bool kKnowsTheCalls = false;

#endif

}  // namespace

TraceResult TraceSystemCalls(pid_t pid, const CallWatcher& watch) {
  TraceResult result;
  int status = 0;
  // WUNTRACED makes the stop visible although the child is not traced yet. A child that ended
  // instead is already reaped here, and its status is passed on.
  if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
    result.status = status;
    return result;
  }
  if (::ptrace(PTRACE_SEIZE, pid, nullptr,
               reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
    KillAndReap(pid);
    return result;
  }
  result.traced = true;
  ::kill(pid, SIGCONT);
  bool inCall = false, killOnReturn = false;
  int signal = 0;
  for (;;) {
    if (::waitpid(pid, &status, __WALL) != pid) return result;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      result.status = status;
      return result;
    }
    if (!WIFSTOPPED(status)) continue;
    const int stop = WSTOPSIG(status);
    // TRACESYSGOOD adds 0x80 to the signal of a system call stop: SIGTRAP is 5, so these show as
    // 133 and a real trap signal as 5.
    if (stop == (SIGTRAP | 0x80)) {
      // Entry and return stops look alike, so inCall flips at each one and the watcher is asked at
      // entries only. After kKillAfter the next stop is the return, where kKillBefore stands for
      // "kill at this stop".
      const AtCall at = inCall ? (killOnReturn ? AtCall::kKillBefore : AtCall::kGoOn) : watch(pid);
      if (at == AtCall::kKillBefore) {
        result.killed = true;
        KillAndReap(pid);
        return result;
      }
      killOnReturn = at == AtCall::kKillAfter;
      inCall = !inCall;
    } else if (status >> 16 == PTRACE_EVENT_STOP) {
      signal = 0;  // a group stop: carry on
    } else {
      // Other signals must be passed to the restart below, or the child would never get them.
      signal = stop == SIGSTOP ? 0 : stop;  // handed on to the child
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    signal = 0;
  }
}

TraceResult TraceFileCalls(pid_t pid, std::optional<KillPoint> point, const std::string& only) {
  if (!kKnowsTheCalls) {
    KillAndReap(pid);
    return {};
  }
  int counted = 0;
  TraceResult result = TraceSystemCalls(pid, [&](pid_t stopped) {
    if (!ChangesAFile(stopped, only)) return AtCall::kGoOn;
    // Without a point the count is compared with 0, which it never equals after the increment, so
    // calls are only counted.
    if (++counted != (point ? point->call : 0)) return AtCall::kGoOn;
    return point->when == KillWhen::kBefore ? AtCall::kKillBefore : AtCall::kKillAfter;
  });
  // The fatal call is included: a kill at call 3 gives 3, whether before or after it.
  result.fileCalls = counted;
  return result;
}

}  // namespace soe::stress
