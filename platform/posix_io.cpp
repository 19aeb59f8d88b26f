#include "platform/posix_io.h"

#include <unistd.h>

namespace soe::posix {

bool WriteFully(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return ::write(fd, data, size); });
    if (n < 0) return false;
    if (n == 0) {  // no progress on a regular file: the disk is full
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PwriteFully(int fd, const uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return ::pwrite(fd, data, size, offset); });
    if (n < 0) return false;
    if (n == 0) {  // no progress on a regular file: the disk is full
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace soe::posix
