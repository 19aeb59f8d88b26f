#pragma once
// One sysop program attached to a node's monitor socket. Nothing it does
// may hold up the door: bytes go out without blocking, and a watcher that
// lets too many pile up is dropped.

#include <cstddef>
#include <string>
#include <string_view>

namespace soe {

class WatcherConnection {
 public:
  // Takes `fd`, a connected non-blocking socket. `backlogLimit`: the bytes
  // that may wait for the watcher before it counts as not reading.
  WatcherConnection(int fd, size_t backlogLimit);
  ~WatcherConnection();
  WatcherConnection(const WatcherConnection&) = delete;
  WatcherConnection& operator=(const WatcherConnection&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // Bytes queued that the socket has not taken yet.
  size_t Backlog() const { return backlog_.size(); }
  size_t BacklogLimit() const { return limit_; }

  // Queues `bytes` and sends what the socket takes now.
  void Send(std::string_view bytes);
  // Sends what the socket takes of the queue now.
  void Flush();
  // Appends to `into` what the watcher has sent, at most `maxBytes`; the
  // connection closes when the watcher has gone.
  void Receive(std::string& into, size_t maxBytes);
  void Close();

 private:
  int fd_;
  size_t limit_;
  std::string backlog_;
};

}  // namespace soe
