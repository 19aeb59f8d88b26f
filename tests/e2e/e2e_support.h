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
#include "platform/local_screen.h"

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
  // Standard input, output and error are this terminal, which becomes the
  // controlling terminal of the child's own session (as getty starts a
  // program); stdoutFile and stdoutPipe are not used then.
  std::filesystem::path terminal;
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

// DOOR.SYS of a caller "Sam Serial" on COM1, node 1, security 110 (line
// 15), 60 minutes left (line 19); line 18 (seconds left) is off on purpose,
// so that the write-back is seen.
std::string SerialCallerDoorSys();
// The lines of a CR LF text.
std::vector<std::string> CrLfLines(const std::string& text);

// The caller's terminal at the far end of a serial line or a pty: reads
// the line, answers the door's cursor position request as a terminal
// would, and shows it all on an 80 x 25 screen.
class SerialCaller {
 public:
  // Opens the line's far end by path (a socat pty).
  explicit SerialCaller(const std::filesystem::path& device);
  // Takes `fd`, the master side of a pty pair.
  explicit SerialCaller(int fd);
  ~SerialCaller();
  SerialCaller(const SerialCaller&) = delete;
  SerialCaller& operator=(const SerialCaller&) = delete;

  bool open_ok() const { return fd_ >= 0; }
  const std::string& received() const { return received_; }
  void Type(const std::string& keys);
  std::string Screen() const;
  // Types `keys` until the screen shows `text`: the door's "any key" pause
  // flushes what came before its prompt was drawn, so a key can be lost
  // there (and Enter again does no harm after it).
  bool TypeUntil(const std::string& keys, const std::string& text);
  // Reads until the screen shows `text`; false at the deadline.
  bool WaitFor(const std::string& text, milliseconds wait = kScreenWait);
  // Reads until the screen shows one of `texts`, for a step where the game
  // may randomly go either way: the index of the first one shown, nullopt
  // at the deadline.
  std::optional<size_t> WaitForAny(const std::vector<std::string>& texts,
                                   milliseconds wait = kScreenWait);

 private:
  void Receive(std::string_view bytes);

  int fd_;
  LocalScreen screen_;
  std::string received_;
};

// A tmux server of the test's own (its socket in the scratch directory),
// one pane without a status bar (80 x 25 unless told otherwise), kept after
// its program ends so the last screen and the exit status can be read.
class TmuxPane {
 public:
  TmuxPane(const std::filesystem::path& dir, const std::string& shellCommand, int cols = 80,
           int rows = 25);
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
