/*
 * Runs a program through setpriv as uid 65534, collects its standard error through a pipe and
 * gives it a process group of its own, which the destructor kills. WaitForExit reaps the child and
 * clears pid_, so the destructor then has nothing left to end. WhyNoOtherUser runs a small probe
 * through the same class to learn whether the switch works.
 */
#include "tests/support/other_user.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace soe::test {
namespace {

constexpr int kWaitMilliseconds = 10000;

std::vector<std::string> AsOtherUser(const std::vector<std::string>& argv) {
  const std::string id = std::to_string(kOtherUid);
  std::vector<std::string> full = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

int RemainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // poll takes a negative timeout as "wait forever", so a passed deadline becomes 0, a mere look.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::optional<std::string> WhyNoOtherUser() {
  if (::geteuid() != 0) return "the tests do not run as root, so they cannot switch to uid 65534";
  OtherUserProgram probe({"sh", "-c", "test \"$(id -u)\" = " + std::to_string(kOtherUid)});
  const auto status = probe.WaitForExit();
  // An empty status (no start, or no end in time) also differs from 0 and counts as a failure.
  if (status != 0) return "setpriv cannot run a program as uid 65534 here";
  return std::nullopt;
}

OtherUserProgram::OtherUserProgram(const std::vector<std::string>& argv) {
  std::vector<std::string> full = AsOtherUser(argv);
  std::vector<char*> args;
  // The pointers lead into `full`, which must not change before the exec.
  for (auto& a : full) args.push_back(a.data());
  args.push_back(nullptr);
  int pipeFds[2];
  // Both ends close at exec, but the copy dup2 makes on standard error stays open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    // Its own group, so that the whole of it can be ended at once.
    ::setpgid(0, 0);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  errFd_ = pipeFds[0];
  // Parent and child both set the group, so it exists whichever runs first and the destructor's
  // kill(-pid_) finds it.
  if (pid_ > 0) ::setpgid(pid_, pid_);
}

OtherUserProgram::~OtherUserProgram() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (errFd_ >= 0) ::close(errFd_);
}

bool OtherUserProgram::WaitForError(std::string_view text) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
  // error_ keeps everything read so far, so text that came during an earlier wait is found without
  // reading again.
  while (error_.find(text) == std::string::npos) {
    pollfd p{errFd_, POLLIN, 0};
    if (errFd_ < 0 || ::poll(&p, 1, RemainingMilliseconds(deadline)) <= 0) return false;
    char buffer[1024];
    const ssize_t n = ::read(errFd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    error_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

std::optional<int> OtherUserProgram::WaitForExit() {
  if (pid_ <= 0) return std::nullopt;
  // A pidfd turns readable when the process ends, which gives the wait a time limit that waitpid
  // lacks.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd < 0) return std::nullopt;
  pollfd p{pidFd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, kWaitMilliseconds) > 0;
  ::close(pidFd);
  int status = 0;
  if (!ended || ::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  // Once reaped, the number may go to another process, so the destructor must not signal it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace soe::test
