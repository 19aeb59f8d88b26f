#include "platform/monitor_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix_io.h"

namespace soe {
namespace {

using posix::CloseQuietly;
using posix::RetryOnInterrupt;

constexpr int kBacklog = 4;
// Only the owner may read or write the socket, so only the owner connects.
constexpr mode_t kSocketMode = 0600;
constexpr mode_t kUmaskForSocket = 0177;

std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  if (name.empty() || name.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  return address;
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

}  // namespace

std::string MonitorSocketName(int nodeNumber) {
  return "node" + std::to_string(nodeNumber) + ".console";
}

MonitorSocket::MonitorSocket(std::filesystem::path path) : path_(std::move(path)) {
  state_ = Listen();
  if (state_ != State::kListening) CloseQuietly(fd_);
}

MonitorSocket::~MonitorSocket() {
  if (fd_ < 0) return;
  RemoveFileIfOurs();
  CloseQuietly(fd_);
}

MonitorSocket::State MonitorSocket::Listen() {
  fd_ = BindFresh();
  if (fd_ < 0 && errno == EADDRINUSE) {
    const State existing = ProbeExisting();
    if (existing != State::kListening) return existing;
    // Nobody answers: the socket of a node that crashed. Take the name.
    ::unlink(path_.c_str());
    fd_ = BindFresh();
  }
  if (fd_ < 0) return State::kFailed;
  struct stat bound {};
  // The umask already gave 0600; chmod makes sure on any file system.
  if (::chmod(path_.c_str(), kSocketMode) != 0 || ::lstat(path_.c_str(), &bound) != 0) {
    ::unlink(path_.c_str());
    return State::kFailed;
  }
  device_ = bound.st_dev;
  inode_ = bound.st_ino;
  if (::listen(fd_, kBacklog) != 0) {
    ::unlink(path_.c_str());
    return State::kFailed;
  }
  return State::kListening;
}

int MonitorSocket::BindFresh() const {
  const auto address = AddressOf(path_);
  if (!address) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = NewSocket();
  if (fd < 0) return -1;
  // The file is created with the socket's mode, so it is never open to
  // others, not even for a moment.
  const mode_t saved = ::umask(kUmaskForSocket);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  const int bindError = errno;
  ::umask(saved);
  if (bound != 0) {
    CloseQuietly(fd);
    errno = bindError;
    return -1;
  }
  return fd;
}

// kListening here means "stale: nobody listens, the name may be taken".
MonitorSocket::State MonitorSocket::ProbeExisting() {
  struct stat existing {};
  if (::lstat(path_.c_str(), &existing) != 0) return State::kFailed;
  if (!S_ISSOCK(existing.st_mode)) return State::kNotASocket;
  if (existing.st_uid != ::geteuid()) {
    strangerUid_ = existing.st_uid;
    return State::kTakenByStranger;
  }
  const auto address = AddressOf(path_);
  int probe = NewSocket();
  if (probe < 0 || !address) {
    CloseQuietly(probe);
    return State::kFailed;
  }
  const int result = RetryOnInterrupt([&] {
    return ::connect(probe, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  });
  const int error = errno;
  CloseQuietly(probe);
  if (result == 0 || error == EAGAIN || error == EINPROGRESS) return State::kTakenByLiveNode;
  if (error == ECONNREFUSED) return State::kListening;
  return State::kFailed;
}

// The door looks for a watcher many times a screen; an accept4 that finds
// nobody still builds and frees a socket in the kernel, a poll does not.
bool MonitorSocket::ConnectionWaiting() {
  if (std::exchange(nobodySeenWaiting_, false)) return false;
  pollfd p{fd_, POLLIN, 0};
  return RetryOnInterrupt([&] { return ::poll(&p, 1, 0); }) != 0;
}

int MonitorSocket::Accept() {
  for (;;) {
    if (fd_ < 0 || !ConnectionWaiting()) return -1;
    const int connection = RetryOnInterrupt(
        [&] { return ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); });
    if (connection < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) StopListening();
      return -1;
    }
    if (PeerIsOwner(connection)) return connection;
    int refused = connection;
    CloseQuietly(refused);
  }
}

// A connection that cannot be taken (no descriptors left) would keep the
// socket readable and wake the door's wait at once, again and again: the
// node goes on without its monitor rather than spin.
void MonitorSocket::StopListening() {
  RemoveFileIfOurs();
  CloseQuietly(fd_);
  state_ = State::kFailed;
}

void MonitorSocket::RemoveFileIfOurs() const {
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
    ::unlink(path_.c_str());
}

bool MonitorSocket::PeerIsOwner(int connection) const {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid() || peer.uid == 0;
}

}  // namespace soe
