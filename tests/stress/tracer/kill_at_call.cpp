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
// File-changing: writes to regular files, truncation, syncs, renames,
// links, unlinks, directories made, and opens that create or truncate.
// The exit status is the program's, or 128 + 9 when it was killed.

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

#if defined(__x86_64__)

std::string FdPath(pid_t pid, long fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/%ld", pid, fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// A string argument of the stopped child, read word by word.
std::string ChildString(pid_t pid, unsigned long address) {
  std::string text;
  for (size_t i = 0; i < 4096; i += sizeof(long)) {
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

// The path a file-changing call works on, or nothing when the call
// changes no file.
bool FileChange(pid_t pid, const user_regs_struct& r, std::string& path) {
  const auto a0 = r.rdi, a1 = r.rsi, a2 = r.rdx;
  switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_ftruncate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fallocate: {
      path = FdPath(pid, static_cast<long>(a0));
      // Sockets, pipes and terminals are the caller's line, not files.
      return !path.empty() && path[0] == '/' && path.rfind("/dev/", 0) != 0;
    }
    case SYS_open:
      path = ChildString(pid, a0);
      return (a1 & (O_CREAT | O_TRUNC)) != 0;
    case SYS_openat:
      path = ChildString(pid, a1);
      return (a2 & (O_CREAT | O_TRUNC)) != 0;
    case SYS_rename:
    case SYS_link:
    case SYS_symlink:
      path = ChildString(pid, a0) + " " + ChildString(pid, a1);
      return true;
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
      path = ChildString(pid, a1) + " " + ChildString(pid, r.r10);
      return true;
    case SYS_unlink:
    case SYS_mkdir:
    case SYS_truncate:
      path = ChildString(pid, a0);
      return true;
    case SYS_unlinkat:
    case SYS_mkdirat:
      path = ChildString(pid, a1);
      return true;
    default:
      return false;
  }
}

int Run(char** argv) {
  const char* program = std::getenv("SOE_KILL_PROGRAM");
  if (program == nullptr) return 125;
  long killAt = 0;
  bool after = false;
  if (const char* at = std::getenv("SOE_KILL_AT")) {
    killAt = std::strtol(at, nullptr, 10);
    after = std::strstr(at, "after") != nullptr;
  }
  const char* only = std::getenv("SOE_KILL_ONLY");

  const pid_t child = ::fork();
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    ::raise(SIGSTOP);
    argv[0] = const_cast<char*>(program);
    ::execv(program, argv);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFSTOPPED(status)) return 125;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  long counted = 0;
  bool inCall = false, countedCall = false;
  int signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    signal = 0;
    if (::waitpid(child, &status, 0) != child) return 125;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // handed on to the program
      continue;
    }
    if (!inCall) {
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
      std::string path;
      countedCall = FileChange(child, regs, path) &&
                    (only == nullptr || path.find(only) != std::string::npos);
      if (countedCall && ++counted == killAt && !after) break;
    } else if (countedCall && counted == killAt && after) {
      break;
    }
    inCall = !inCall;
  }
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    if (const char* report = std::getenv("SOE_KILL_REPORT")) std::ofstream(report) << counted;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return 128 + SIGKILL;
}

#else

int Run(char**) { return 125; }  // the tracer knows x86-64 system calls only

#endif

}  // namespace

int main(int, char** argv) { return Run(argv); }
