/*
 * Runs a real door as a child process and plays the caller at the other end of its line, a socket
 * pair or two pipes. Start writes the node's files, builds the line and launches the door. After
 * that output is read only inside a wait: Pump takes one chunk, and Absorb feeds it to the screen,
 * the plain text in seen_ and the raw end in tail_. Waits judges a prompt by those last two, and
 * Type empties both before it sends, so a wait sees only what came after the last keys.
 */
#include "tests/stress/scripted_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace soe::stress {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kCursorAnswer = "\x1b[1;1R";
// Every input call of the door begins by printing its empty prompt at the
// input's place in black: ESC [ row ; col f, then these.
constexpr std::string_view kInputMarkerEnd = "\x1b[0;30;40m\x1b[0m";
// Room for the longest input marker: a placement such as ESC [23;80f is 8 bytes and the black
// prompt after it 14.
constexpr size_t kTailKept = 64;
constexpr int kDoorDescriptor = 3;  // the handle DOOR32.SYS names

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The second line must name the descriptor at which the child finds its line, so it shares
// kDoorDescriptor with the code that puts it there.
std::string Door32Sys(const NodeSetup& s) {
  const std::string n = std::to_string(s.node);
  return "2\r\n" + std::to_string(kDoorDescriptor) + "\r\n38400\r\nStress BBS\r\n" + n + "\r\n" +
         s.userName + "\r\n" + s.userName + "\r\n100\r\n60\r\n1\r\n" + n + "\r\n";
}

// The fields are known by position alone, so the empty ones must keep their lines.
std::string DoorSys(const NodeSetup& s) {
  const std::string lines[] = {"COM1:",    "38400",    "8",          std::to_string(s.node),
                               "38400",    "Y",        "N",          "N",
                               "N",        s.userName, "Eld",        "555-0100",
                               "555-0100", "none",     "100",        "1",
                               "12/01/26", "3600",     "60",         "GR",
                               "23",       "N",        "1",          "1",
                               "12/31/99", "1",        "Z",          "0",
                               "0",        "0",        "1000",       "01/01/80",
                               "",         "",         "Jane Sysop", s.userName,
                               "00:00",    "Y",        "Y",          "Y",
                               "7",        "0",        "12/01/26",   "12:00",
                               "12:00",    "999",      "0",          "0",
                               "0",        "None",     "0",          "0"};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The node's configuration file and drop file; returns the configuration's path.
fs::path WriteNodeFiles(const NodeSetup& s) {
  fs::create_directories(s.nodeDir);
  const bool door32 = s.link == LinkKind::kDoor32Socket;
  const fs::path drop = s.nodeDir / (door32 ? "DOOR32.SYS" : "DOOR.SYS");
  WriteText(drop, door32 ? Door32Sys(s) : DoorSys(s));
  const fs::path config = s.nodeDir / "NODE.CFG";
  WriteText(config, drop.string() + "\r\nStress BBS\r\nJane\r\nSysop\r\n");
  return config;
}

// In the child between fork and exec: only async-signal-safe calls.
bool PlaceDescriptor(int fd, int target) {
  // dup2 of a descriptor onto itself changes nothing and would leave close-on-exec set, so the
  // flag is cleared by hand; a real copy starts without it.
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;  // keep it across exec
  return ::dup2(fd, target) == target;
}

// Other threads may start doors at any moment. Without close-on-exec their children would inherit
// this descriptor too.
int OpenCloseOnExec(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0)
    throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  return fd;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The descriptors a door is started with: its standard input, output and
// error, and the line that DOOR32.SYS names (-1: none).
struct DoorDescriptors {
  int in, out, err, line;
};

// Starts the door in `dir` with `fds` in place; its process number, or -1.
// A descriptor already in its place keeps it across the exec.
pid_t SpawnDoor(const DoorDescriptors& fds, const std::string& dir,
                const std::vector<const char*>& argv, const std::vector<const char*>& envp) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  // The order matters: the line's place, 3, is filled last, so a source that happens to be number
  // 3 has been copied to 0, 1 or 2 before it is overwritten.
  const std::pair<int, int> places[] = {
      {fds.in, 0}, {fds.out, 1}, {fds.err, 2}, {fds.line, kDoorDescriptor}};
  bool ready = true;
  for (const auto& [fd, target] : places)
    if (fd >= 0) ready = ready && ::posix_spawn_file_actions_adddup2(&actions, fd, target) == 0;
  // The program is looked up after this change of directory, so a relative path in argv[0] would
  // be taken from `dir`.
  ready = ready && ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str()) == 0;
  pid_t pid = -1;
  if (ready &&
      ::posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()),
                    const_cast<char* const*>(envp.data())) != 0)
    pid = -1;
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The same with a fork, for what only code in the child can set up.
pid_t ForkDoor(const DoorDescriptors& fds, const std::string& dir,
               const std::vector<const char*>& argv, const std::vector<const char*>& envp,
               const NodeSetup& setup) {
  // Worked out before the fork, so the child has little to do but make system calls. Setting the
  // hard limit as well keeps the door from raising it again.
  rlimit limit{};
  if (setup.fileSizeLimit)
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(*setup.fileSizeLimit);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const std::pair<int, int> places[] = {
      {fds.in, 0}, {fds.out, 1}, {fds.err, 2}, {fds.line, kDoorDescriptor}};
  // _exit leaves the parent's copied stdio buffers unflushed. Status 126 means the setup failed,
  // 127 that the program could not be executed.
  for (const auto& [fd, target] : places)
    if (fd >= 0 && !PlaceDescriptor(fd, target)) ::_exit(126);
  // SIGXFSZ would kill the door at the limit. Ignored, which lasts across exec, it lets the write
  // fail with an error the door can handle. The limit holds for each file by itself: 1000 bytes
  // with room for 64 more gives 1064.
  if (setup.fileSizeLimit) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  // The child stops itself here, still running this program's code, until a tracer or SIGCONT lets
  // it go on to the exec.
  if (setup.stopBeforeExec) ::raise(SIGSTOP);
  ::execve(argv[0], const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
  ::_exit(127);
}

// Never negative, since poll takes a negative timeout as no limit at all.
long RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max<long>(0, left.count());
}

}  // namespace

ScriptedClient::ScriptedClient(const NodeSetup& setup) { Start(setup); }

ScriptedClient::~ScriptedClient() {
  // The door must be reaped as well as killed, or it would stay behind as a zombie.
  if (Running()) {
    Kill();
    WaitForExit();
  }
  CloseIfOpen(in_);
  // On a socket out_ is the same descriptor as in_. A second close could hit one that another
  // thread has just opened under that number.
  if (!socket_) CloseIfOpen(out_);
  CloseIfOpen(pidFd_);
}

void ScriptedClient::Start(const NodeSetup& setup) {
  // A door that ended makes our next key a write to a closed line.
  ::signal(SIGPIPE, SIG_IGN);
  const fs::path config = WriteNodeFiles(setup);
  socket_ = setup.link == LinkKind::kDoor32Socket;
  int doorIn = -1, doorOut = -1;  // the door's ends
  if (socket_) {
    int pair[2];
    // One descriptor carries both directions, so in_ and out_ are equal from here on.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      throw std::runtime_error("socketpair failed");
    in_ = out_ = pair[0];
    doorIn = doorOut = pair[1];
  } else {
    int toDoor[2], fromDoor[2];
    if (::pipe2(toDoor, O_CLOEXEC) != 0 || ::pipe2(fromDoor, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe2 failed");
    out_ = toDoor[1];
    in_ = fromDoor[0];
    doorIn = toDoor[0];
    doorOut = fromDoor[1];
  }
  const int nullFd = OpenCloseOnExec("/dev/null", O_RDWR);
  const int errFd = OpenCloseOnExec(setup.nodeDir / "door.err", O_WRONLY | O_CREAT | O_APPEND);

  // argv holds bare pointers into these strings, so they must live until the door is launched.
  const std::string program = setup.soePath.string();
  const std::string configArg = config.string();
  std::vector<const char*> argv{program.c_str(), configArg.c_str()};
  if (!socket_) argv.push_back("/FD");
  argv.push_back(nullptr);
  // The sysop's console must never be ours.
  std::vector<const char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "SOE_CONSOLE=", 12) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  const std::string gameDir = setup.gameDir.string();
  // On a socket the door's standard input and output lead nowhere and the line sits at descriptor
  // 3; with pipes they are the line itself.
  const DoorDescriptors fds = socket_ ? DoorDescriptors{nullFd, nullFd, errFd, doorIn}
                                      : DoorDescriptors{doorIn, doorOut, errFd, -1};
  // Started as a BBS starts a door, without a copy of this process: a fork
  // of a process of many threads copies its page tables under its memory
  // lock, so a crowd of callers would queue in the tests' own forks. Only
  // a file-size limit or a stop for a tracer needs code run in the child.
  pid_ = setup.fileSizeLimit || setup.stopBeforeExec ? ForkDoor(fds, gameDir, argv, envp, setup)
                                                     : SpawnDoor(fds, gameDir, argv, envp);
  ::close(nullFd);
  ::close(errFd);
  ::close(doorIn);
  // The door's ends must be closed here, or our own copy would keep the line open and a read would
  // never report that the door has gone.
  if (doorOut != doorIn) ::close(doorOut);
  if (pid_ < 0) throw std::runtime_error("the door could not be started");
  // A descriptor for the process lets WaitForExit poll with a timeout. Where the call fails this
  // is -1, and WaitForExit blocks without one.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

// The state is kept in telnet_ between calls because a read can end in the middle of a command.
// For example 255 251 1 yields nothing, and 255 255 yields a single data byte 255.
std::string ScriptedClient::StripTelnet(std::string_view bytes) {
  std::string data;
  for (unsigned char b : bytes) {
    switch (telnet_) {
      case Telnet::kData:
        if (b == kIac)
          telnet_ = Telnet::kCommand;
        else
          data += static_cast<char>(b);
        break;
      case Telnet::kCommand:
        if (b == kIac) {
          data += static_cast<char>(b);
          telnet_ = Telnet::kData;
        } else if (b == kSb) {
          telnet_ = Telnet::kSub;
        } else {
          // WILL, WONT, DO and DONT (251 to 254) are followed by one option byte; the other
          // commands end here.
          telnet_ = b >= kWill && b <= kDont ? Telnet::kOption : Telnet::kData;
        }
        break;
      case Telnet::kOption:
        telnet_ = Telnet::kData;
        break;
      case Telnet::kSub:
        if (b == kIac) telnet_ = Telnet::kSubCommand;
        break;
      case Telnet::kSubCommand:
        // Only IAC SE ends a subnegotiation; a doubled IAC inside it is skipped with the rest.
        telnet_ = b == kSe ? Telnet::kData : Telnet::kSub;
        break;
    }
  }
  return data;
}

void ScriptedClient::Absorb(std::string_view bytes) {
  const std::string data = socket_ ? StripTelnet(bytes) : std::string(bytes);
  screen_.Write(data);
  for (unsigned char b : data) {
    AddSeen(b);
    // The door asks where the cursor is to learn that the caller has ANSI.
    query_ += static_cast<char>(b);
    // A sliding window of the last four bytes, so the query is found even when it is split over
    // two reads.
    if (query_.size() > kCursorQuery.size()) query_.erase(0, 1);
    if (query_ == kCursorQuery) Send(kCursorAnswer);
  }
  tail_ += data;
  if (tail_.size() > kTailKept) tail_.erase(0, tail_.size() - kTailKept);
}

void ScriptedClient::AddSeen(unsigned char b) {
  switch (parse_) {
    case Parse::kText:
      // Carriage returns and other control bytes are dropped, while bytes above 127 are kept as
      // they come.
      if (b == 0x1b)
        parse_ = Parse::kEscape;
      else if (b == '\n' || b >= 32)
        seen_ += static_cast<char>(b);
      break;
    case Parse::kEscape:
      parse_ = b == '[' ? Parse::kSequence : Parse::kText;
      params_.clear();
      break;
    case Parse::kSequence:
      // A byte from 0x40 to 0x7e ends the sequence; those before it are its parameters, so ESC [5C
      // arrives as "5" and 'C'.
      if (b >= 0x40 && b <= 0x7e) {
        EndSequence(b);
        parse_ = Parse::kText;
      } else {
        params_ += static_cast<char>(b);
      }
      break;
  }
}

// A cursor move forward shows as blanks, a placement as a line end, so
// that texts printed apart are never read as one.
void ScriptedClient::EndSequence(unsigned char final) {
  // Colour changes add nothing, so a word printed in two colours still reads as one. A missing or
  // zero count moves by 1, and 200 is cut to 80.
  if (final == 'C') {
    const int n = params_.empty() ? 1 : std::atoi(params_.c_str());
    seen_.append(static_cast<size_t>(std::clamp(n, 1, 80)), ' ');
  } else if (final == 'H' || final == 'f' || final == 'J') {
    seen_ += '\n';
  }
}

// The marker has to be the very last output: anything printed after it means the door has moved
// on. A tail ending in ESC [22;10f and the black prompt gives (22, 10).
std::optional<std::pair<int, int>> ScriptedClient::InputMarker() const {
  if (tail_.size() < kInputMarkerEnd.size() ||
      tail_.compare(tail_.size() - kInputMarkerEnd.size(), kInputMarkerEnd.size(),
                    kInputMarkerEnd) != 0)
    return std::nullopt;
  const size_t end = tail_.size() - kInputMarkerEnd.size();
  if (end == 0 || tail_[end - 1] != 'f') return std::nullopt;
  const size_t start = tail_.rfind("\x1b[", end - 1);
  if (start == std::string::npos) return std::nullopt;
  int row = 0, col = 0;
  char f = 0;
  // The placement must run right up to the marker. Text that merely ends in f, such as ESC [2;5H
  // and then "elf", reads 'H' here and is refused.
  if (std::sscanf(tail_.c_str() + start, "\x1b[%d;%d%c", &row, &col, &f) != 3 || f != 'f')
    return std::nullopt;
  return std::make_pair(row, col);
}

bool ScriptedClient::Waits(const Prompt& prompt) const {
  const auto at = InputMarker();
  if (!at || seen_.find(prompt.text) == std::string::npos) return false;
  if (prompt.row != 0) return at->first == prompt.row && at->second == prompt.col;
  // The marker's own placement has added a line end to seen_, so blanks and line ends are skipped
  // before the comparison. A prompt without a row must therefore not end in a blank itself, or it
  // never matches.
  const size_t last = seen_.find_last_not_of(" \n");
  return last != std::string::npos && last + 1 >= prompt.text.size() &&
         seen_.compare(last + 1 - prompt.text.size(), prompt.text.size(), prompt.text) == 0;
}

// Makes one poll and at most one read. True means the line is still open, even if nothing came, so
// callers must check the deadline themselves.
bool ScriptedClient::Pump(Clock::time_point deadline) {
  if (lineEnded_) return false;
  pollfd p{in_, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(RemainingMs(deadline)));
  if (ready <= 0) return true;
  char buffer[65536];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  // Zero is the end of the line, and an error such as a reset counts as the same.
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return true;
    lineEnded_ = true;
    return false;
  }
  Absorb(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

std::optional<size_t> ScriptedClient::WaitForAny(const std::vector<Prompt>& prompts,
                                                 std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Prompts are tested before reading, so one that has already arrived is found at once. If
    // several fit, the first in the list wins. No value means either a timeout or an ended line.
    for (size_t i = 0; i < prompts.size(); ++i)
      if (Waits(prompts[i])) return i;
    if (Clock::now() >= deadline || !Pump(deadline)) return std::nullopt;
  }
}

bool ScriptedClient::WaitFor(const Prompt& prompt, std::chrono::milliseconds timeout) {
  return WaitForAny({prompt}, timeout).has_value();
}

// Without the clearing, the prompt just answered would match again. One call counts as one key
// however long the text is, so "Knight02\r" adds 1, and the kill comes after the keys are sent.
void ScriptedClient::Type(std::string_view keys) {
  tail_.clear();
  seen_.clear();
  Send(keys);
  if (++keysTyped_ == killAfterKeys_) Kill();
}

void ScriptedClient::Send(std::string_view keys) {
  if (out_ < 0) return;
  size_t sent = 0;
  while (sent < keys.size()) {
    const ssize_t n = ::write(out_, keys.data() + sent, keys.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the door is gone; the next wait tells
    sent += static_cast<size_t>(n);
  }
}

std::string ScriptedClient::ScreenText(int row, int col) const {
  std::string text = screen_.RowText(row).substr(static_cast<size_t>(std::clamp(col, 1, 80) - 1));
  // On a blank row the search gives npos, which plus 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Output that still arrives is absorbed while waiting, so the door's last words can be read from
// the screen afterwards.
bool ScriptedClient::WaitForHangUpByDoor(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Pump(deadline))
    if (Clock::now() >= deadline) return false;
  return true;
}

void ScriptedClient::HangUp() {
  if (socket_) {
    ::shutdown(in_, SHUT_RDWR);
    CloseIfOpen(in_);
    // The number was closed through in_; with -1 Send does nothing from now on.
    out_ = -1;
  } else {
    CloseIfOpen(out_);
    CloseIfOpen(in_);
  }
  // Keeps Pump from polling a descriptor of -1, which poll ignores until the timeout.
  lineEnded_ = true;
}

void ScriptedClient::Kill() {
  if (Running()) ::kill(pid_, SIGKILL);
}

// Gives the exit status, or 128 plus the signal number, so a door ended by SIGKILL gives 137. -1
// means it has not ended in time or could not be reaped; after a timeout the call can be repeated.
// The status is remembered because a process can be reaped only once.
int ScriptedClient::WaitForExit(std::chrono::milliseconds timeout) {
  if (exited_) return status_;
  if (pid_ <= 0) return -1;
  if (pidFd_ >= 0) {
    pollfd p{pidFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return -1;
  }
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return -1;
  exited_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::string ScriptedClient::ScreenDump() const {
  std::string dump;
  for (int row = 1; row <= 23; ++row) dump += ScreenText(row) + "\n";
  return dump;
}

}  // namespace soe::stress
