#pragma once
// The sysop's shell on a fresh pseudo-terminal of its own, for a sysop who
// is not at a terminal of the machine: the monitor relays the terminal's
// bytes to the sysop's program and back.

#include <sys/types.h>

#include <string>

namespace soe {

class PtyShell {
 public:
  PtyShell() = default;
  // A shell still running is hung up.
  ~PtyShell();
  PtyShell(const PtyShell&) = delete;
  PtyShell& operator=(const PtyShell&) = delete;

  // Starts `shell` as the session leader of a new terminal of `rows` x
  // `cols`; false when no terminal or process could be made.
  bool Start(const std::string& shell, int rows, int cols);
  // The terminal's master side (non-blocking): the shell's output to read,
  // the sysop's keys to write; -1 once closed.
  int Master() const { return master_; }
  // Readable once the shell has ended; -1 when the system offers no such
  // descriptor (then Finished is asked at intervals).
  int ExitDescriptor() const { return exitFd_; }
  // True once the shell has ended (it is reaped then). Never waits.
  bool Finished();
  // Ends the shell's session: the terminal is closed (the shell and its
  // jobs get SIGHUP), then after a bounded wait it is killed.
  void HangUp();

 private:
  void CloseAll();
  bool WaitForExit(int milliseconds);

  int master_ = -1;
  int slave_ = -1;
  int exitFd_ = -1;
  pid_t child_ = -1;
};

}  // namespace soe
