#pragma once
// Small helpers over the raw system calls that the platform files share:
// retrying on EINTR and looping on short reads and writes.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace soe::posix {

// Calls `call` again while it fails with EINTR.
template <typename F>
auto RetryOnInterrupt(F&& call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Writes every byte; returns false with errno set on failure.
bool WriteFully(int fd, const uint8_t* data, size_t size);
// Writes every byte at `offset`; returns false with errno set on failure.
bool PwriteFully(int fd, const uint8_t* data, size_t size, off_t offset);

// Closes `fd` if it is open and sets it to -1; errors are ignored (for
// descriptors whose data is already safe or never mattered).
void CloseQuietly(int& fd);

}  // namespace soe::posix
