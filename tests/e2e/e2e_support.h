#pragma once
// What the end-to-end runs share: real child processes with a deadline, a
// private tmux server whose pane is the caller's or the sysop's terminal,
// a ready game directory, and the player file read back with the game's
// own record codec. Every wait is bounded and waits on output or on a
// process, never on a fixed sleep.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/records/player_record.h"

namespace soe::e2e {

using std::chrono::milliseconds;
using Deadline = std::chrono::steady_clock::time_point;

inline constexpr milliseconds kScreenWait{20000};

Deadline After(milliseconds wait);
bool ProgramInstalled(const std::string& name);
std::filesystem::path BuiltProgram(const std::string& name);  // in the build's bin/

// The game directory as `make install` lays it out: screens, knights, MAIL.
void LayOutGameDir(const std::filesystem::path& dir);
std::vector<PlayerRecord> ReadPlayers(const std::filesystem::path& playerFile);
void WritePlayers(const std::filesystem::path& playerFile,
                  const std::vector<PlayerRecord>& players);
std::string ReadFileBytes(const std::filesystem::path& path);
std::string ShellQuote(const std::string& text);

struct SpawnOptions {
  std::vector<std::string> argv;
  std::filesystem::path cwd;
  std::vector<std::string> environment;  // added to the test's own
  std::filesystem::path stdoutFile;      // empty: /dev/null
  bool stdoutPipe = false;               // read it with ChildProcess::ReadLine
  std::vector<int> inherit;              // descriptors kept open in the child
};

class ChildProcess {
 public:
  explicit ChildProcess(const SpawnOptions& options);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // One line of the child's piped standard output, without its end.
  std::optional<std::string> ReadLine(Deadline deadline);
  // Its exit status (128 + signal when killed), or nullopt at the deadline.
  std::optional<int> WaitForExit(Deadline deadline);
  void Signal(int number);

 private:
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int outFd_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

// Runs a command to its end and returns what it printed; status in `status`.
std::string RunToEnd(const std::vector<std::string>& argv, int* status = nullptr);

// A tmux server of the test's own (its socket in the scratch directory),
// one 80 x 25 pane without a status bar, kept after its program ends so
// the last screen and the exit status can be read.
class TmuxPane {
 public:
  TmuxPane(const std::filesystem::path& dir, const std::string& shellCommand);
  ~TmuxPane();

  void Type(const std::string& text);      // literal characters
  void Press(const std::string& keyName);  // a tmux key name: Enter, Escape
  std::string Screen();                    // the pane's text, UTF-8
  // Polls the pane until it shows `text`; false at the deadline.
  bool WaitFor(const std::string& text, milliseconds wait = kScreenWait);
  // Presses `keyName` until the pane shows `text`. For the door's "any
  // key" pause, which flushes what came before its prompt was drawn: a key
  // can be lost there, and pressing Enter again does no harm after it.
  bool PressUntil(const std::string& keyName, const std::string& text,
                  milliseconds wait = kScreenWait);
  // The program's exit status once the pane is dead; nullopt at the deadline.
  std::optional<int> WaitForExit(milliseconds wait = kScreenWait);

 private:
  std::vector<std::string> Tmux(std::vector<std::string> args) const;
  std::string socket_;
};

}  // namespace soe::e2e
