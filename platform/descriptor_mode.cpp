/*
 * Captures a descriptor's flags and terminal settings and writes them back at most once; fd_ also
 * records whether that is still owed, with -1 meaning there is nothing to put back.
 */
#include "platform/descriptor_mode.h"

#include <fcntl.h>
#include <unistd.h>

namespace soe {

SavedDescriptorMode::SavedDescriptorMode(int fd) : fd_(fd) {
  flags_ = fcntl(fd, F_GETFL);
  hasTermios_ = tcgetattr(fd, &termios_) == 0;
}

SavedDescriptorMode::SavedDescriptorMode(SavedDescriptorMode&& other) noexcept
    : fd_(other.fd_),
      flags_(other.flags_),
      hasTermios_(other.hasTermios_),
      termios_(other.termios_) {
  other.fd_ = -1;
}

SavedDescriptorMode& SavedDescriptorMode::operator=(SavedDescriptorMode&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far gets its mode back first, since the next lines overwrite the only
    // record of it.
    Restore();
    fd_ = other.fd_;
    flags_ = other.flags_;
    hasTermios_ = other.hasTermios_;
    termios_ = other.termios_;
    other.fd_ = -1;
  }
  return *this;
}

void SavedDescriptorMode::Restore() {
  if (fd_ < 0) return;
  if (hasTermios_) tcsetattr(fd_, TCSANOW, &termios_);
  if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  fd_ = -1;
}

}  // namespace soe
