/*
 * Starts child processes and plays the person at their terminal, either over a raw descriptor or
 * through a private tmux server. ChildProcess forks, execs and then watches the child through a
 * pidfd, so that waiting for output and waiting for the exit are both a poll cut off at a
 * Deadline. RunToEnd is built on it, and TmuxPane sends its tmux commands through RunToEnd.
 * SerialCaller owns its descriptor instead, and its screen moves on only while a wait is reading,
 * so a test waits for a prompt, types, then waits again. The remaining functions prepare the game
 * directory and convert its files.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace soe::e2e {
namespace {

// How often a tmux pane is looked at while a test waits for it to show
// something; the deadline, not this, bounds the wait.
constexpr milliseconds kPanePollInterval{40};
// A key the door may have flushed is pressed again after this long.
constexpr milliseconds kPressAgainAfter{3000};

// A deadline already past gives 0, so poll still looks once without blocking; a negative timeout
// would make it wait for ever.
int MillisecondsUntil(Deadline deadline) {
  const auto left =
      std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The pointers lead into the strings' own buffers, so `strings` must outlive the result and stay
// unchanged until the exec. The closing null is how execve finds the end.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The child's environment: the test's own, then the options' additions.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& additions) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Whole names are compared, so an added "SHELL=/x" drops the inherited SHELL but not a SHELLX.
    // An addition such as "SOE_CHARSET=" leaves the variable set, with an empty value.
    for (const auto& a : additions) replaced = replaced || a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), additions.begin(), additions.end());
  return env;
}

// Exit code 3 gives 3, and a child killed by SIGKILL (9) gives 128 + 9 = 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// In the forked child: standard descriptors, inherited ones, then exec.
// Everything it needs was made before the fork.
[[noreturn]] void ExecChild(const SpawnOptions& options, int outWrite, char* const* argv,
                            char* const* envp) {
  if (!options.terminal.empty()) {
    // A session of its own, whose controlling terminal the line becomes.
    setsid();
    const int line = open(options.terminal.c_str(), O_RDWR);
    // TIOCSCTTY is granted only to a session leader without another controlling terminal, hence
    // setsid first. The codes 125, 126 and 127 tell a failed line, chdir and exec apart in the
    // exit status.
    if (line < 0 || ioctl(line, TIOCSCTTY, 0) != 0) _exit(125);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(line, standard);
    // If the line was itself opened as 0, 1 or 2, closing it would take a standard descriptor away
    // again.
    if (line > STDERR_FILENO) close(line);
    // Clearing the flags removes close-on-exec. It is done after the fork, so the parent's own
    // descriptors keep theirs and do not leak into other children.
    for (int fd : options.inherit) fcntl(fd, F_SETFD, 0);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  // The pipe wins over the file, and with neither the output is dropped. The file is opened for
  // appending, so successive children add to it.
  int out = null;
  if (outWrite >= 0) {
    out = outWrite;
  } else if (!options.stdoutFile.empty()) {
    out = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  for (int fd : options.inherit) fcntl(fd, F_SETFD, 0);
  // A child of its own process group is not hit by the terminal's keys.
  setpgid(0, 0);
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  // execve does not search PATH, so argv[0] must be a path, and a relative one is resolved from
  // the new working directory.
  execve(argv[0], argv, envp);
  // _exit, not exit: the forked copy must not flush the test's stdio buffers or run its exit
  // handlers.
  _exit(127);
}

}  // namespace

// The result is a point in time, so several waits can share one limit, as the reads and the exit
// do in RunToEnd.
Deadline After(milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

bool ProgramInstalled(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "" : path);
  // Empty PATH entries, which a shell takes as the current directory, are skipped.
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::filesystem::path BuiltProgram(const std::string& name) {
  return std::filesystem::path(SOE_BINARY_DIR) / "bin" / name;
}

void LayOutGameDir(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path assets = fs::path(SOE_SOURCE_DIR) / "assets";
  fs::create_directories(dir / "MAIL");
  fs::create_directories(dir / "ANSI");
  for (const auto& screen : fs::directory_iterator(assets / "ANSI"))
    fs::copy_file(screen.path(), dir / "ANSI" / screen.path().filename());
  // copy_file throws when the target exists, so each directory can be laid out only once.
  fs::copy_file(assets / "knights.dat", dir / "knights.dat");
}

// A file that cannot be opened reads as an empty string, just like an empty file; ReadPlayers then
// returns no players.
std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<PlayerRecord> ReadPlayers(const std::filesystem::path& playerFile) {
  const std::string bytes = ReadFileBytes(playerFile);
  std::vector<PlayerRecord> players;
  // Only whole records are decoded: a file of two and a half records gives two players.
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize)
    players.push_back(PlayerRecord::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kPlayerRecordSize)));
  return players;
}

void WritePlayers(const std::filesystem::path& playerFile,
                  const std::vector<PlayerRecord>& players) {
  std::ofstream out(playerFile, std::ios::binary | std::ios::trunc);
  for (const auto& player : players) {
    const PlayerRecordBytes bytes = player.Encode();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ChildProcess::ChildProcess(const SpawnOptions& options) {
  int pipeFds[2] = {-1, -1};
  // Close-on-exec removes the child's spare copies of both ends; only the duplicates on its
  // standard output and error survive the exec.
  if (options.stdoutPipe && pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = options.argv;
  std::vector<std::string> env = ChildEnvironment(options.environment);
  const std::vector<char*> argvPointers = CStrings(argv);
  const std::vector<char*> envPointers = CStrings(env);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) ExecChild(options, pipeFds[1], argvPointers.data(), envPointers.data());
  // As the child does, whichever runs first; a child that makes a session
  // of its own must not lead a group before it does.
  if (options.terminal.empty()) setpgid(pid_, pid_);
  if (options.stdoutPipe) {
    // While the parent held a write end, ReadLine would never see the end of the output.
    close(pipeFds[1]);
    outFd_ = pipeFds[0];
  }
  // The pidfd becomes readable when the child ends, which lets poll wait for an exit with a
  // timeout. The child is not yet reaped here, so its pid cannot belong to another process.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) throw std::runtime_error("pidfd_open failed");
}

ChildProcess::~ChildProcess() {
  // A test that failed half-way leaves nothing running: the child and
  // whatever it started share the child's own process group.
  if (!status_) kill(-pid_, SIGKILL);
  // The group signal does not reap, so status_ is still empty. Signalling the child directly
  // covers one that has not yet made its own session and so leads no group. The wait then reaps
  // it.
  if (!status_) {
    Signal(SIGKILL);
    WaitForExit(After(milliseconds(5000)));
  }
  if (pidFd_ >= 0) close(pidFd_);
  if (outFd_ >= 0) close(outFd_);
}

void ChildProcess::Signal(int number) {
  // Once the child is reaped its pid may be given to another process, so nothing is sent any more.
  if (!status_) kill(pid_, number);
}

std::optional<int> ChildProcess::WaitForExit(Deadline deadline) {
  // waitpid can collect a child only once, so later calls answer from the stored status.
  if (status_) return status_;
  pollfd p{pidFd_, POLLIN, 0};
  for (;;) {
    // The time left is worked out afresh on each pass, so an interrupted poll does not lengthen
    // the wait.
    const int ready = poll(&p, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    int raw = 0;
    // The pidfd was readable, so the child has ended and this waitpid does not block.
    if (waitpid(pid_, &raw, 0) == pid_) status_ = StatusOf(raw);
    return status_;
  }
}

std::optional<std::string> ChildProcess::ReadLine(Deadline deadline) {
  for (;;) {
    // One read may bring several lines, so the buffer is emptied before the pipe is touched. After
    // "a\nb\nc" two calls return "a" and "b", and "c" stays in pending_ until its newline comes.
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd p{outFd_, POLLIN, 0};
    const int ready = poll(&p, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(outFd_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::string RunToEnd(const std::vector<std::string>& argv, int* status) {
  SpawnOptions options;
  options.argv = argv;
  options.stdoutPipe = true;
  ChildProcess child(options);
  std::string out;
  // One deadline covers output and exit together. Reading comes first because a child blocked on a
  // full pipe would never end.
  const Deadline deadline = After(kScreenWait);
  while (auto line = child.ReadLine(deadline)) out += *line + "\n";
  const auto code = child.WaitForExit(deadline);
  // -1 means no exit status was had in time; the child's destructor then kills it.
  if (status != nullptr) *status = code.value_or(-1);
  return out;
}

std::string SerialCallerDoorSys() {
  // Position is meaning here: the caller line test reads "110" back at index 14 and the minutes,
  // "60", at index 18. An entry added or removed before them shifts both.
  const std::vector<std::string> lines = {
      "COM1:",       "38400", "8",          "1",         "38400",     "Y",         "N",
      "Y",           "N",     "Sam Serial", "Leeds, UK", "555-0100",  "555-0101",  "PASSWORD",
      "110",         "57",    "03-15-96",   "1234",      "60",        "GR",        "24",
      "N",           "1,2,3", "2",          "12-31-99",  "42",        "Z",         "5",
      "7",           "100",   "2048",       "12-10-15",  "C:\\BBS\\", "C:\\GEN\\", "Sysop Sam",
      "Sam",         "02:00", "Y",          "Y",         "N",         "7",         "9",
      "03-14-96",    "09:45", "21:30",      "10",        "2",         "300",       "400",
      "Nice caller", "4",     "12"};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    // Without a further CR LF, `end` is npos and substr cuts the huge count to what is left, so an
    // unfinished last line is kept. "a\r\nb\r\n" gives two lines, with no empty third.
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

SerialCaller::SerialCaller(const std::filesystem::path& device)
    : SerialCaller(open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

SerialCaller::SerialCaller(int fd) : fd_(fd) {
  termios mode{};
  // Without raw mode the tty could echo keys back, hold input until a line end and turn a carriage
  // return into a newline.
  if (fd_ >= 0 && tcgetattr(fd_, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(fd_, TCSANOW, &mode);
  }
}

SerialCaller::~SerialCaller() {
  if (fd_ >= 0) close(fd_);
}

void SerialCaller::Type(const std::string& keys) {
  // A long run is written whole, in as many writes as the line takes.
  for (size_t sent = 0; sent < keys.size();) {
    const ssize_t n = write(fd_, keys.data() + sent, keys.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(kScreenWait.count())) > 0) continue;
    }
    // Any other error or a timeout drops the remaining keys silently; the test notices at its next
    // wait.
    return;
  }
}

std::string SerialCaller::Screen() const {
  std::string text;
  // Each row ends in a newline, so a searched text that wraps over two rows is not found.
  for (int row = 1; row <= kScreenRows; ++row) text += screen_.RowText(row) + "\n";
  return text;
}

bool SerialCaller::TypeUntil(const std::string& keys, const std::string& text) {
  const Deadline deadline = After(kScreenWait);
  // The keys go out at least once, and a try begun just before the deadline still gets its full
  // three seconds.
  do {
    Type(keys);
    if (WaitFor(text, milliseconds(3000))) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool SerialCaller::WaitFor(const std::string& text, milliseconds wait) {
  return WaitForAny({text}, wait).has_value();
}

std::optional<size_t> SerialCaller::WaitForAny(const std::vector<std::string>& texts,
                                               milliseconds wait) {
  const Deadline deadline = After(wait);
  for (;;) {
    // The screen is searched before reading, so text left from an earlier step satisfies the wait
    // at once. If several texts show, the lowest index wins.
    const std::string screen = Screen();
    for (size_t i = 0; i < texts.size(); ++i)
      if (screen.find(texts[i]) != std::string::npos) return i;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, MillisecondsUntil(deadline)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    Receive(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

void SerialCaller::Receive(std::string_view bytes) {
  // Bytes are taken singly so that a cursor request is answered with the position at that very
  // byte, not after text that follows in the same read. Matching on received_ also finds a request
  // split between two reads.
  for (char c : bytes) {
    received_ += c;
    screen_.Write(std::string_view(&c, 1));
    if (received_.ends_with("\x1b[6n"))
      Type("\x1b[" + std::to_string(screen_.CursorRow()) + ";" +
           std::to_string(screen_.CursorCol()) + "R");
  }
}

TmuxPane::TmuxPane(const std::filesystem::path& dir, const std::string& shellCommand, int cols,
                   int rows)
    : socket_((dir / "tmux.sock").string()) {
  const auto config = dir / "tmux.conf";
  // No status bar, so the pane is the whole screen; a dead pane stays.
  std::ofstream(config) << "set -g status off\nset -g remain-on-exit on\n";
  int status = 0;
  // env looks tmux up on PATH, which execve would not do. The own config and socket keep the
  // user's tmux settings and sessions out of the test.
  RunToEnd({"/usr/bin/env", "tmux", "-u", "-f", config.string(), "-S", socket_, "new-session", "-d",
            "-x", std::to_string(cols), "-y", std::to_string(rows), "-s", "e2e", shellCommand},
           &status);
  if (status != 0) throw std::runtime_error("tmux new-session failed");
}

// The server outlives the client command that started it, so it has to be told to end.
TmuxPane::~TmuxPane() { Tmux({"kill-server"}); }

std::vector<std::string> TmuxPane::Tmux(std::vector<std::string> args) const {
  std::vector<std::string> argv = {"/usr/bin/env", "tmux", "-u", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::stringstream out(RunToEnd(argv));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// With -l the text "Enter" is typed as five letters; Press leaves it out, so there the same word
// is the key.
void TmuxPane::Type(const std::string& text) { Tmux({"send-keys", "-t", "e2e", "-l", text}); }

void TmuxPane::Press(const std::string& keyName) { Tmux({"send-keys", "-t", "e2e", keyName}); }

std::string TmuxPane::Screen() {
  std::string screen;
  for (const auto& line : Tmux({"capture-pane", "-p", "-t", "e2e"})) screen += line + "\n";
  return screen;
}

bool TmuxPane::WaitFor(const std::string& text, milliseconds wait) {
  const Deadline deadline = After(wait);
  for (;;) {
    if (Screen().find(text) != std::string::npos) return true;
    // The deadline is checked after the look, so even a wait of zero looks at the pane once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPanePollInterval);
  }
}

bool TmuxPane::PressUntil(const std::string& keyName, const std::string& text, milliseconds wait) {
  const Deadline deadline = After(wait);
  do {
    Press(keyName);
    if (WaitFor(text, kPressAgainAfter)) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::optional<int> TmuxPane::WaitForExit(milliseconds wait) {
  const Deadline deadline = After(wait);
  for (;;) {
    const auto lines =
        Tmux({"display-message", "-p", "-t", "e2e", "#{pane_dead} #{pane_dead_status}"});
    // A dead pane answers "1 3" for exit status 3, and the number is read from offset 2; a live
    // one begins with "0 ".
    if (!lines.empty() && lines[0].rfind("1 ", 0) == 0) return std::atoi(lines[0].c_str() + 2);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPanePollInterval);
  }
}

}  // namespace soe::e2e
