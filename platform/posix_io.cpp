#include "platform/posix_io.h"

#include <unistd.h>

namespace soe::posix {

namespace {

// Loops `writeSome(bytes, count, written)` until every byte is out.
template <typename WriteSome>
bool WriteInFull(const uint8_t* data, size_t size, WriteSome&& writeSome) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n =
        RetryOnInterrupt([&] { return writeSome(data + written, size - written, written); });
    if (n < 0) return false;
    if (n == 0) {  // no progress on a regular file: the disk is full
      errno = ENOSPC;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFully(int fd, const uint8_t* data, size_t size) {
  return WriteInFull(data, size, [&](const uint8_t* bytes, size_t count, size_t) {
    return ::write(fd, bytes, count);
  });
}

bool PwriteFully(int fd, const uint8_t* data, size_t size, off_t offset) {
  return WriteInFull(data, size, [&](const uint8_t* bytes, size_t count, size_t written) {
    return ::pwrite(fd, bytes, count, offset + static_cast<off_t>(written));
  });
}

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace soe::posix
