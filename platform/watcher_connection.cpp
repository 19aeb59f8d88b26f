/*
 * Carries bytes between a node and one watcher without blocking. Send adds to a backlog and Flush
 * moves as much of it as the socket takes; the rest waits there, in order, for the next Send or
 * Flush. Receive drains what has arrived, up to its caller's limit. A hard error in either
 * direction closes the connection and drops the backlog.
 */
#include "platform/watcher_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_io.h"

namespace soe {

WatcherConnection::WatcherConnection(int fd, size_t backlogLimit) : fd_(fd), limit_(backlogLimit) {}

WatcherConnection::~WatcherConnection() { Close(); }

void WatcherConnection::Send(std::string_view bytes) {
  if (fd_ < 0) return;
  backlog_.append(bytes);
  Flush();
  // Tested after the flush, so a large Send passes as long as the socket takes enough of it at
  // once.
  if (fd_ >= 0 && backlog_.size() > limit_) Close();  // it has stopped reading
}

void WatcherConnection::Flush() {
  size_t sent = 0;
  while (fd_ >= 0 && sent < backlog_.size()) {
    const ssize_t n = posix::RetryOnInterrupt([&] {
      return ::send(fd_, backlog_.data() + sent, backlog_.size() - sent,
                    MSG_NOSIGNAL | MSG_DONTWAIT);
    });
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      Close();
    }
  }
  // Close has already cleared the backlog, so sent applies just to an open connection.
  if (fd_ >= 0) backlog_.erase(0, sent);
}

void WatcherConnection::Receive(std::string& into, size_t maxBytes) {
  char buffer[512];
  while (fd_ >= 0 && maxBytes > 0) {
    const size_t want = maxBytes < sizeof buffer ? maxBytes : sizeof buffer;
    const ssize_t n =
        posix::RetryOnInterrupt([&] { return ::recv(fd_, buffer, want, MSG_DONTWAIT); });
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      maxBytes -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      Close();  // end of file or a broken connection: the watcher has gone
    }
  }
}

void WatcherConnection::Close() {
  posix::CloseQuietly(fd_);
  backlog_.clear();
}

}  // namespace soe
