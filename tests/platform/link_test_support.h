#pragma once
// Helpers for the real-descriptor link tests: bounded, event-driven waits
// on data that has already been written, never a fixed sleep.

#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/caller_link.h"

namespace soe::test {

// Waits (at most five seconds) until `fd` has something to read.
inline bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 5000) > 0;
}

// Reads from a peer descriptor until `count` bytes came or it went quiet.
inline std::string ReadPeer(int fd, size_t count) {
  std::string got;
  while (got.size() < count && WaitReadable(fd)) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

inline void WritePeer(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Takes every byte the link has for the door, waiting on its descriptor
// until `count` bytes came.
inline std::string ReceiveFromLink(CallerLink& link, size_t count) {
  std::string got;
  for (int pass = 0; pass < 100 && got.size() < count; ++pass) {
    while (link.SerialCharWaiting()) got += static_cast<char>(link.SerialReceive());
    if (got.size() >= count || link.PollDescriptor() < 0) break;
    if (!WaitReadable(link.PollDescriptor())) break;
  }
  return got;
}

}  // namespace soe::test
