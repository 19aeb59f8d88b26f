#include "platform/watch_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/posix_io.h"
#include "platform/signals.h"

namespace soe {
namespace {

using posix::RetryOnInterrupt;

// Ctrl-] detaches, as in telnet: no sysop key and no game key uses it.
constexpr unsigned char kDetachKey = 0x1d;
// Keys the node has not taken yet; beyond this the sysop is typing into a
// node that is not reading, and further keys are dropped.
constexpr size_t kMaxKeysWaiting = 64 * 1024;
// What the node says before its screen when it turns the watcher away.
constexpr size_t kMaxNotice = 512;
constexpr const char* kEnterMirror = "\x1b[?1049h";  // the terminal's alternate screen
constexpr const char* kLeaveMirror = "\x1b[0m\x1b[?25h\x1b[?1049l";

void WriteAll(int fd, std::string_view bytes) {
  posix::WriteFully(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The notice as text a terminal only prints.
void AppendPrintable(std::string& notice, std::string_view bytes) {
  for (char c : bytes) {
    if (notice.size() >= kMaxNotice) return;
    const auto ch = static_cast<unsigned char>(c);
    if ((ch >= 0x20 && ch < 0x7f) || ch == '\n') notice.push_back(c);
  }
}

}  // namespace

WatchRelay::Ending WatchRelay::Run() {
  Ending ending = Ending::kDetached;
  for (;;) {
    if (HangupSignals::Received()) {
      ending = Ending::kSignal;
      break;
    }
    std::array<pollfd, 2> fds{
        {{keys_, POLLIN, 0},
         {socket_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // a signal: look at it first
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !TakeKeys()) {
      ending = Ending::kDetached;
      break;
    }
    if ((fds[1].revents & POLLOUT) && !SendKeys()) {
      ending = Ending::kNodeClosed;
      break;
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !ShowScreen()) {
      ending = Ending::kNodeClosed;
      break;
    }
  }
  if (mirroring_) WriteAll(terminal_, kLeaveMirror);
  return ending;
}

bool WatchRelay::TakeKeys() {
  char buffer[1024];
  const ssize_t n = RetryOnInterrupt([&] { return ::read(keys_, buffer, sizeof buffer); });
  if (n <= 0) return false;
  const std::string_view typed(buffer, static_cast<size_t>(n));
  const size_t detach = typed.find(static_cast<char>(kDetachKey));
  const std::string_view forNode = typed.substr(0, detach);
  if (pending_.size() + forNode.size() <= kMaxKeysWaiting) pending_.append(forNode);
  if (!pending_.empty() && !SendKeys()) return false;
  return detach == std::string_view::npos;
}

bool WatchRelay::SendKeys() {
  const ssize_t n = RetryOnInterrupt([&] {
    return ::send(socket_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  });
  if (n > 0) {
    pending_.erase(0, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool WatchRelay::ShowScreen() {
  char buffer[8192];
  const ssize_t n = RetryOnInterrupt([&] { return ::read(socket_, buffer, sizeof buffer); });
  if (n <= 0) return false;
  const std::string_view bytes(buffer, static_cast<size_t>(n));
  // The node's frames begin with an escape sequence; plain text before
  // the first is a notice (a busy node), shown after the terminal is back.
  if (!mirroring_ && bytes.front() != '\x1b') {
    AppendPrintable(notice_, bytes);
    return true;
  }
  Draw(bytes);
  return true;
}

void WatchRelay::Draw(std::string_view bytes) {
  if (!mirroring_) WriteAll(terminal_, kEnterMirror);
  mirroring_ = true;
  mirror_.Feed(bytes);
  WriteAll(terminal_, renderer_.Render(mirror_.screen()));
}

}  // namespace soe
