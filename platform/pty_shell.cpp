#include "platform/pty_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "platform/posix_io.h"

extern char** environ;

namespace soe {
namespace {

using posix::CloseQuietly;
using posix::RetryOnInterrupt;

// How long a hung-up shell may take to end before it is killed.
constexpr int kHangUpWaitMilliseconds = 3000;
constexpr const char* kDefaultTerminalType = "TERM=xterm";

// The door's environment, with a terminal type when the door had none (a
// BBS often starts doors without one, but the shell runs on a terminal).
std::vector<std::string> ShellEnvironment() {
  std::vector<std::string> entries;
  bool hasTerm = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("TERM=") && text.size() > 5) hasTerm = true;
    entries.emplace_back(text);
  }
  if (!hasTerm) entries.emplace_back(kDefaultTerminalType);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: only async-signal-safe calls from here to exec.
[[noreturn]] void BecomeShell(const char* slavePath, char* const argv[], char* const envp[]) {
  ResetSignalsForChild();
  ::setsid();
  // The first terminal a session leader opens becomes its controlling one.
  const int slave = ::open(slavePath, O_RDWR);
  if (slave < 0) ::_exit(127);
  ::ioctl(slave, TIOCSCTTY, 0);
  ::dup2(slave, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  ::dup2(slave, STDERR_FILENO);
  if (slave > STDERR_FILENO) ::close(slave);
  ::execve(argv[0], argv, envp);
  static constexpr char kFailed[] = "\r\nThe shell could not be started.\r\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
  ::_exit(127);
}

}  // namespace

PtyShell::~PtyShell() {
  if (child_ > 0) HangUp();
  CloseAll();
}

bool PtyShell::Start(const std::string& shell, int rows, int cols) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slavePath[128];
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, slavePath, sizeof slavePath) != 0) {
    CloseAll();
    return false;
  }
  // Held open here too, so that the terminal does not read as hung up
  // before the shell has opened its side (or after it closed it early):
  // the shell's end is told by its exit alone.
  slave_ = ::open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    CloseAll();
    return false;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags >= 0) ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);

  std::vector<std::string> argvText{shell};
  std::vector<std::string> envText = ShellEnvironment();
  const std::vector<char*> argv = Pointers(argvText);
  const std::vector<char*> envp = Pointers(envText);
  child_ = ::fork();
  if (child_ == 0) BecomeShell(slavePath, argv.data(), envp.data());
  if (child_ < 0) {
    CloseAll();
    return false;
  }
  // Readable when the child ends (Linux 5.3 on); older kernels answer -1.
  exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
  return true;
}

bool PtyShell::Finished() {
  if (child_ <= 0) return true;
  int status = 0;
  const pid_t reaped = RetryOnInterrupt([&] { return ::waitpid(child_, &status, WNOHANG); });
  if (reaped == 0) return false;
  child_ = -1;  // reaped, or not our child any more
  return true;
}

void PtyShell::HangUp() {
  CloseQuietly(master_);
  CloseQuietly(slave_);
  if (child_ <= 0) return;
  // The shell leads its own session and process group.
  ::kill(-child_, SIGHUP);
  ::kill(-child_, SIGCONT);
  if (WaitForExit(kHangUpWaitMilliseconds)) return;
  ::kill(-child_, SIGKILL);
  int status = 0;
  RetryOnInterrupt([&] { return ::waitpid(child_, &status, 0); });
  child_ = -1;
}

bool PtyShell::WaitForExit(int milliseconds) {
  if (exitFd_ >= 0) {
    pollfd p{exitFd_, POLLIN, 0};
    RetryOnInterrupt([&] { return ::poll(&p, 1, milliseconds); });
    return Finished();
  }
  // Without an exit descriptor: look again every tenth of the wait.
  for (int step = 0; step < 10; ++step) {
    if (Finished()) return true;
    ::poll(nullptr, 0, milliseconds / 10);
  }
  return Finished();
}

void PtyShell::CloseAll() {
  CloseQuietly(master_);
  CloseQuietly(slave_);
  CloseQuietly(exitFd_);
}

}  // namespace soe
