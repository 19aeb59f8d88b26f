// soewatch: attaches the sysop's terminal to the console of a running
// node, through the node's socket in the game directory. The sysop sees
// the node's local screen with the status line and has every sysop key,
// the chat and the shell; detaching leaves the game running.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitor_socket.h"
#include "platform/posix_io.h"
#include "platform/signals.h"

namespace {

using soe::posix::RetryOnInterrupt;

// Ctrl-] detaches, as in telnet: no sysop key and no game key uses it.
constexpr unsigned char kDetachKey = 0x1d;
constexpr int kHighestNode = 32767;  // the drop files' 16-bit node number
// Keys the node has not taken yet; beyond this the sysop is typing into a
// node that is not reading, and further keys are dropped.
constexpr size_t kMaxKeysWaiting = 64 * 1024;
// What the node says before its screen when it turns the watcher away.
constexpr size_t kMaxNotice = 512;
constexpr const char* kEnterMirror = "\x1b[?1049h";  // the terminal's alternate screen
constexpr const char* kLeaveMirror = "\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr const char* kUsage =
    "Usage: soewatch [-d GAMEDIR] N\n"
    "       soewatch --help\n"
    "\n"
    "Attaches this terminal to the local console of the game running on node N:\n"
    "its screen with the sysop's status line, and every sysop key (F3 F4 F5 F7\n"
    "F8 F9 F10, Home, the arrows, Alt-N, Alt-X), the chat and the shell.\n"
    "\n"
    "  -d GAMEDIR   the game directory holding node<N>.console (default: .)\n"
    "\n"
    "Press Ctrl-] to detach; the game goes on. Leaving a shell started with F5\n"
    "by detaching hangs that shell up. Only the game's owner (or root) can attach,\n"
    "and only one sysop at a time.\n";

struct WatchArguments {
  bool help = false;
  int node = 0;
  std::filesystem::path gameDir = ".";
};

std::optional<int> ParseNode(std::string_view text) {
  int node = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), node);
  if (error != std::errc() || end != text.data() + text.size() || node < 0 || node > kHighestNode)
    return std::nullopt;
  return node;
}

// Empty when the command line is not understood.
std::optional<WatchArguments> ParseArguments(const std::vector<std::string>& args) {
  WatchArguments parsed;
  bool haveNode = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "-d" && i + 1 < args.size()) {
      parsed.gameDir = args[++i];
    } else if (const auto node = ParseNode(arg); node && !haveNode) {
      parsed.node = *node;
      haveNode = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveNode && !parsed.help) return std::nullopt;
  return parsed;
}

// The socket connected to the node, or -1 after telling the sysop why not.
int ConnectToNode(const WatchArguments& args) {
  const std::filesystem::path path = args.gameDir / soe::MonitorSocketName(args.node);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) {
    std::fprintf(stderr,
                 "soewatch: the path %s is too long for a socket; use -d with a shorter one\n",
                 path.c_str());
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return fd;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (error == ENOENT || error == ECONNREFUSED) {
    std::fprintf(stderr, "soewatch: no game is running on node %d (nothing answers at %s)\n",
                 args.node, path.c_str());
  } else if (error == EACCES || error == EPERM) {
    std::fprintf(stderr, "soewatch: %s belongs to another user; run soewatch as the game's owner\n",
                 path.c_str());
  } else {
    std::fprintf(stderr, "soewatch: cannot attach to %s: %s\n", path.c_str(), std::strerror(error));
  }
  return -1;
}

// The sysop's terminal in raw mode for as long as this lives: every key
// goes to the node as it is typed, Ctrl-C and Ctrl-Z included.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = ::tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
  }
  ~RawTerminal() {
    if (raw_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool ok() const { return raw_; }

 private:
  int fd_;
  termios saved_{};
  bool raw_ = false;
};

void WriteAll(int fd, std::string_view bytes) {
  soe::posix::WriteFully(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

enum class Ending { kDetached, kNodeClosed, kSignal };

// Relays the sysop's keys to the node and the node's screen to the
// terminal until one side ends.
class Watch {
 public:
  explicit Watch(int socket) : socket_(socket) {}

  Ending Run() {
    for (;;) {
      if (soe::HangupSignals::Received()) return Ending::kSignal;
      std::array<pollfd, 2> fds{
          {{STDIN_FILENO, POLLIN, 0},
           {socket_, static_cast<short>(POLLIN | (keys_.empty() ? 0 : POLLOUT)), 0}}};
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // a signal: look at it first
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !TakeKeys()) return Ending::kDetached;
      if ((fds[1].revents & POLLOUT) && !SendKeys()) return Ending::kNodeClosed;
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !ShowScreen())
        return Ending::kNodeClosed;
    }
  }

  bool mirroring() const { return mirroring_; }
  const std::string& notice() const { return notice_; }

 private:
  // False when the sysop detached (or the terminal went away).
  bool TakeKeys() {
    char buffer[1024];
    const ssize_t n = RetryOnInterrupt([&] { return ::read(STDIN_FILENO, buffer, sizeof buffer); });
    if (n <= 0) return false;
    const std::string_view typed(buffer, static_cast<size_t>(n));
    const size_t detach = typed.find(static_cast<char>(kDetachKey));
    const std::string_view forNode = typed.substr(0, detach);
    if (keys_.size() + forNode.size() <= kMaxKeysWaiting) keys_.append(forNode);
    if (!keys_.empty() && !SendKeys()) return false;
    return detach == std::string_view::npos;
  }

  bool SendKeys() {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::send(socket_, keys_.data(), keys_.size(), MSG_NOSIGNAL | MSG_DONTWAIT); });
    if (n > 0) {
      keys_.erase(0, static_cast<size_t>(n));
      return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

  // False when the node closed the connection.
  bool ShowScreen() {
    char buffer[8192];
    const ssize_t n = RetryOnInterrupt([&] { return ::read(socket_, buffer, sizeof buffer); });
    if (n <= 0) return false;
    std::string_view bytes(buffer, static_cast<size_t>(n));
    // The node's frames begin with an escape sequence; plain text before
    // the first is a notice (a busy node), shown after the terminal is back.
    if (!mirroring_ && bytes.front() != '\x1b') {
      notice_.append(bytes.substr(0, kMaxNotice - std::min(notice_.size(), kMaxNotice)));
      return true;
    }
    if (!mirroring_) WriteAll(STDOUT_FILENO, kEnterMirror);
    mirroring_ = true;
    WriteAll(STDOUT_FILENO, bytes);
    return true;
  }

  int socket_;
  std::string keys_;
  std::string notice_;
  bool mirroring_ = false;
};

int RunWatch(const WatchArguments& args) {
  if (!::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "soewatch: standard input is not a terminal\n");
    return 1;
  }
  const int socket = ConnectToNode(args);
  if (socket < 0) return 1;
  soe::HangupSignals::Install();
  Ending ending;
  Watch watch(socket);
  {
    RawTerminal raw(STDIN_FILENO);
    if (!raw.ok()) {
      ::close(socket);
      std::fprintf(stderr, "soewatch: the terminal cannot be put in raw mode\n");
      return 1;
    }
    ending = watch.Run();
    if (watch.mirroring()) WriteAll(STDOUT_FILENO, kLeaveMirror);
  }
  ::close(socket);
  if (!watch.notice().empty()) {
    std::fprintf(stderr, "%s", watch.notice().c_str());
    return 1;
  }
  if (ending == Ending::kNodeClosed) {
    std::printf("soewatch: node %d is gone: its call has ended (or this terminal fell behind).\n",
                args.node);
  } else {
    std::printf("soewatch: detached from node %d; the game goes on.\n", args.node);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return RunWatch(*args);
}
