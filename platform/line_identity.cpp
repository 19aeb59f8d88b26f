#include "platform/line_identity.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

namespace soe {
namespace {

struct Identity {
  bool characterDevice = false;
  // The device itself is only a name for another terminal (the caller's
  // controlling terminal, the system console) and was not resolved.
  bool unresolved = false;
  dev_t device = 0;  // st_rdev of a character device, else st_dev
  ino_t inode = 0;
};

// /dev/tty, /dev/console and /dev/tty0 stand for whichever terminal is
// the process's, the console's or in front at the moment.
bool IsIndirectTerminal(dev_t device) {
  return (::major(device) == 5 && (::minor(device) == 0 || ::minor(device) == 1)) ||
         (::major(device) == 4 && ::minor(device) == 0);
}

std::optional<Identity> Identify(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  Identity id;
  if (!S_ISCHR(st.st_mode)) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  id.characterDevice = true;
  id.device = st.st_rdev;
  if (::isatty(fd)) {
    // The kernel names the terminal an open /dev/tty or /dev/console
    // really is.
    unsigned int real = 0;
    if (::ioctl(fd, TIOCGDEV, &real) == 0) {
      id.device = ::makedev(::major(real), ::minor(real));
      return id;
    }
  }
  id.unresolved = IsIndirectTerminal(id.device);
  return id;
}

// Both are terminals of one session: a session has one controlling
// terminal, so they are the same.
bool SameControllingTerminal(int a, int b) {
  const pid_t sa = ::tcgetsid(a);
  return sa >= 0 && sa == ::tcgetsid(b);
}

}  // namespace

SameLine CompareLines(int a, int b) {
  // A descriptor that is not open is no line at all.
  if (a < 0 || b < 0 || ::fcntl(a, F_GETFD) < 0 || ::fcntl(b, F_GETFD) < 0) return SameLine::kNo;
  const auto ia = Identify(a);
  const auto ib = Identify(b);
  if (!ia || !ib) return SameLine::kCannotTell;
  if (ia->characterDevice != ib->characterDevice) return SameLine::kNo;
  if (!ia->characterDevice)
    return ia->device == ib->device && ia->inode == ib->inode ? SameLine::kYes : SameLine::kNo;
  if (SameControllingTerminal(a, b)) return SameLine::kYes;
  if (ia->unresolved || ib->unresolved) return SameLine::kCannotTell;
  return ia->device == ib->device ? SameLine::kYes : SameLine::kNo;
}

}  // namespace soe
