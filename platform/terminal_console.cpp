#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/key_decoder.h"
#include "platform/line_identity.h"
#include "platform/posix_io.h"
#include "platform/raw_mode.h"
#include "platform/screen_renderer.h"

namespace soe {

namespace {

using posix::RetryOnInterrupt;

// How long the rest of a key sequence may take after its ESC.
constexpr int kEscapeWaitMilliseconds = 50;
// How long a frame may wait for a terminal that does not take output
// before it is dropped (and the next one drawn whole).
constexpr int kWriteWaitMilliseconds = 1000;
constexpr const char* kDefaultShell = "/bin/sh";
constexpr int kMaxReadsPerCall = 16;

// Opens a terminal by path for our own use: never as a controlling
// terminal, never inherited, never blocking the door.
int OpenTerminal(const std::string& path) {
  const int fd = RetryOnInterrupt(
      [&] { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return -1;
  if (!::isatty(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The terminal the program runs in, when standard input is one (or, for a
// LOCAL run, the controlling terminal).
int OpenOwnTerminal(bool localRun) {
  if (::isatty(STDIN_FILENO)) {
    if (const char* name = ::ttyname(STDIN_FILENO)) {
      const int fd = OpenTerminal(name);
      if (fd >= 0) return fd;
    }
  }
  return localRun ? OpenTerminal("/dev/tty") : -1;
}

// The console named by SOE_CONSOLE is the caller's line, or may be, when
// it is one of the descriptors the BBS handed over.
bool MayBeHandedOverLine(int fd) {
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(standard, F_GETFD) < 0) continue;
    if (CompareLines(fd, standard) != SameLine::kNo) return true;
  }
  return false;
}

// The part of the terminal the door's 80 x 25 screen can use: all of it on
// a larger terminal, or on one that does not tell its size.
struct TerminalSize {
  int rows = kScreenRows, cols = kScreenCols;
  bool operator==(const TerminalSize&) const = default;
  bool Smaller() const { return rows < kScreenRows || cols < kScreenCols; }
};

TerminalSize SizeOf(int fd) {
  winsize size{};
  TerminalSize usable;
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return usable;
  if (size.ws_row > 0) usable.rows = std::min<int>(size.ws_row, kScreenRows);
  if (size.ws_col > 0) usable.cols = std::min<int>(size.ws_col, kScreenCols);
  return usable;
}

std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

class DetachedConsole : public ConsoleTerminal {
 public:
  bool Attached() const override { return false; }
  int ReadKey() override { return 0; }
  void FlushKeys() override {}
  void Present(const LocalScreen&) override {}
  bool RunShell() override { return false; }
  int PollDescriptor() const override { return -1; }
  bool InputBuffered() const override { return false; }
};

class TtyConsole : public ConsoleTerminal {
 public:
  // Raw mode waits for the first read of a key: by then a caller link on
  // the same terminal has taken it (and been released from the console),
  // so the link saves and restores the terminal's own mode, not ours.
  // `provisional`: the program's own terminal in a remote run, or a named
  // one that is also a descriptor the BBS handed over, which may yet turn
  // out to be the caller's line (a BBS that hands the caller over on
  // standard input). Nothing is drawn on it until the first key is read,
  // which comes after start-up has opened the caller link and released the
  // console from that terminal, so no frame ever reaches the caller.
  TtyConsole(int fd, std::string shell, bool provisional)
      : fd_(fd), shell_(std::move(shell)), provisional_(provisional) {}
  ~TtyConsole() override {
    LeaveBelowTheScreen();
    Detach();
  }
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;

  bool Attached() const override { return fd_ >= 0; }
  int PollDescriptor() const override { return fd_; }
  bool InputBuffered() const override { return decoder_.HasKey(); }

  int ReadKey() override {
    EnsureRawMode();
    if (!decoder_.HasKey()) ReadAvailable();
    // Only a pending ESC makes the console wait, and only that short.
    if (!decoder_.HasKey() && decoder_.Pending()) {
      if (WaitReadable(kEscapeWaitMilliseconds)) ReadAvailable();
      if (!decoder_.HasKey() && decoder_.Pending()) decoder_.Expire();
    }
    return decoder_.TakeKey();
  }

  void FlushKeys() override {
    EnsureRawMode();
    ReadAvailable();
    decoder_.Clear();
  }

  void Present(const LocalScreen& screen) override {
    if (fd_ < 0 || provisional_) return;
    if (drawn_ == &screen && drawnGeneration_ == screen.Generation()) return;
    const TerminalSize size = SizeOf(fd_);
    if (size != drawnSize_) renderer_.Forget();
    drawnSize_ = size;
    const std::string bytes = renderer_.Render(screen, size.rows, size.cols);
    drawn_ = &screen;
    drawnGeneration_ = screen.Generation();
    if (!WriteFrame(bytes)) {
      renderer_.Forget();
      return;
    }
    if (size.Smaller() && !toldTooSmall_) TellTooSmall(size);
  }

  bool RunShell() override {
    if (fd_ < 0) return false;
    EnsureRawMode();  // learns the terminal's own mode, which the shell gets
    WriteFrame("\x1b[0m\x1b[2J\x1b[H\x1b[?25h");
    if (raw_) ::tcsetattr(fd_, TCSANOW, &saved_);
    RunShellAndWait();
    if (raw_) EnterRawMode();
    decoder_.Clear();
    renderer_.Forget();
    drawn_ = nullptr;
    return true;
  }

  SameLine ReleaseIfUsing(int fd) override {
    if (fd_ < 0) return SameLine::kNo;
    const SameLine same = CompareLines(fd, fd_);
    if (same != SameLine::kNo) Detach();
    return same;
  }

 private:
  void EnsureRawMode() {
    provisional_ = false;
    if (raw_ || rawTried_ || fd_ < 0) return;
    rawTried_ = true;
    raw_ = ::tcgetattr(fd_, &saved_) == 0 && EnterRawMode();
  }

  bool EnterRawMode() {
    const termios raw = RawKeyboardMode(saved_);
    return ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }

  // Reads the bytes the terminal has now (a bounded amount per call, so a
  // flood of input cannot hold the door); a hang-up detaches.
  void ReadAvailable() {
    char buffer[256];
    for (int reads = 0; reads < kMaxReadsPerCall && fd_ >= 0; ++reads) {
      const ssize_t n = RetryOnInterrupt([&] { return ::read(fd_, buffer, sizeof buffer); });
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      Detach();  // end of file or an error: the terminal is gone
    }
  }

  bool WaitReadable(int milliseconds) const { return WaitFor(POLLIN, milliseconds); }

  bool WaitFor(short events, int milliseconds) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, events, 0};
    return RetryOnInterrupt([&] { return ::poll(&p, 1, milliseconds); }) > 0 &&
           (p.revents & events) != 0;
  }

  // The whole frame in as few writes as the terminal allows; false when it
  // could not be sent whole.
  bool WriteFrame(std::string_view bytes) {
    wroteAnything_ = wroteAnything_ || !bytes.empty();
    size_t sent = 0;
    while (sent < bytes.size() && fd_ >= 0) {
      const ssize_t n =
          RetryOnInterrupt([&] { return ::write(fd_, bytes.data() + sent, bytes.size() - sent); });
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!WaitFor(POLLOUT, kWriteWaitMilliseconds)) return false;
      } else {
        Detach();
      }
    }
    return sent == bytes.size();
  }

  void RunShellAndWait() {
    const std::string shell = shell_.empty() ? kDefaultShell : shell_;
    std::vector<char*> argv{const_cast<char*>(shell.c_str()), nullptr};
    // As system() does: the sysop's Ctrl-C in the shell is the shell's.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    const pid_t child = ::fork();
    if (child == 0) {
      // Only async-signal-safe calls from here to exec.
      ResetSignalsForChild();
      for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // dup2 onto itself would keep close-on-exec set.
        if (fd_ == target) {
          ::fcntl(target, F_SETFD, 0);
        } else {
          ::dup2(fd_, target);
        }
      }
      const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
      if (flags >= 0) ::fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
      ::execv(argv[0], argv.data());
      static constexpr char kFailed[] = "\r\nThe shell could not be started.\r\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
      ::_exit(127);
    }
    if (child > 0) {
      int status = 0;
      RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    // The shell shared our open file description; keep it non-blocking.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }

  // Said once, on the terminal's last row over the game's, until the game
  // next changes the screen; the cursor and colour are put back after it.
  void TellTooSmall(TerminalSize size) {
    toldTooSmall_ = true;
    std::string notice = "The terminal is " + std::to_string(size.cols) + "x" +
                         std::to_string(size.rows) +
                         ", less than 80x25: what does not fit is not shown.";
    notice.resize(static_cast<size_t>(size.cols), ' ');
    WriteFrame("\0337" + CursorTo(size.rows, 1) + "\x1b[0;30;47m" + notice + "\0338");
    renderer_.ForgetRow(size.rows);
  }

  // The game's screen stays as it was last drawn, and whatever runs next
  // in this terminal (the sysop's shell) starts on the line below it.
  void LeaveBelowTheScreen() {
    if (fd_ < 0 || !wroteAnything_) return;
    WriteFrame("\x1b[0m\x1b[?25h" + CursorTo(SizeOf(fd_).rows, 1) + "\r\n");
  }

  // Gives the terminal back as it was found.
  void Detach() {
    if (fd_ < 0) return;
    if (wroteAnything_) {
      static constexpr char kPlain[] = "\x1b[0m\x1b[?25h";
      [[maybe_unused]] const ssize_t ignored = ::write(fd_, kPlain, sizeof kPlain - 1);
    }
    if (raw_) ::tcsetattr(fd_, TCSANOW, &saved_);
    raw_ = false;
    ::close(fd_);
    fd_ = -1;
    decoder_.Clear();
  }

  int fd_;
  std::string shell_;
  termios saved_{};
  bool provisional_;
  bool raw_ = false;
  bool rawTried_ = false;
  // Anything drawn: the terminal's colours and cursor are put back plain
  // when the console lets go of it; a terminal never drawn on gets nothing.
  bool wroteAnything_ = false;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  const LocalScreen* drawn_ = nullptr;
  uint64_t drawnGeneration_ = 0;
  TerminalSize drawnSize_;
  bool toldTooSmall_ = false;
};

}  // namespace

std::unique_ptr<ConsoleTerminal> OpenLocalConsole(const Environment& environment, bool localRun) {
  int fd = -1;
  bool provisional = false;
  if (localRun) {
    fd = OpenOwnTerminal(true);
  } else if (const auto named = environment.Get("SOE_CONSOLE"); named && !named->empty()) {
    fd = OpenTerminal(*named);
    provisional = fd >= 0 && MayBeHandedOverLine(fd);
  } else {
    fd = OpenOwnTerminal(false);
    provisional = true;
  }
  if (fd < 0) return MakeDetachedConsole();
  return std::make_unique<TtyConsole>(fd, environment.Get("SHELL").value_or(""), provisional);
}

std::unique_ptr<ConsoleTerminal> MakeDetachedConsole() {
  return std::make_unique<DetachedConsole>();
}

}  // namespace soe
