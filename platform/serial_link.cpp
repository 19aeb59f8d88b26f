/*
 * Turns a device path or an inherited descriptor into a link whose line is raw with hardware and
 * software flow control. Both ways of making a link go through PrepareLine, which also finds out
 * whether modem signals can be read; LineDropped relies on that answer.
 */
#include "platform/serial_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace soe {

std::string SerialDeviceFor(int comPort, const Environment& environment) {
  // A variable that is set but empty counts as unset, so COM1 then falls back to /dev/ttyS0.
  if (auto device = environment.Get("SOE_COM" + std::to_string(comPort));
      device && !device->empty())
    return *device;
  return "/dev/ttyS" + std::to_string(comPort - 1);
}

std::unique_ptr<SerialLink> SerialLink::OpenDevice(const std::string& device, Clock& clock) {
  // O_NONBLOCK: neither the open (waiting for DCD) nor a write may hang.
  const int fd = posix::RetryOnInterrupt(
      [&] { return ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return nullptr;
  std::unique_ptr<SerialLink> link(new SerialLink(clock, fd));
  link->PrepareLine();
  return link;
}

std::unique_ptr<SerialLink> SerialLink::OverDescriptor(int fd, Clock& clock) {
  const int own = DuplicateCloseOnExec(fd);
  if (own < 0) return nullptr;
  std::unique_ptr<SerialLink> link(new SerialLink(clock, own));
  link->PrepareLine();
  return link;
}

void SerialLink::PrepareLine() {
  // Saved before anything is changed, while the descriptor still has the mode it came with.
  SavedDescriptorMode& saved = SaveModeOf(readFd());
  SetNonBlocking(readFd());
  if (!saved.IsTerminal()) return;
  // The door never hangs up: neither our close nor the restored mode may
  // drop DTR.
  saved.KeepDtrOnClose();
  termios mode = saved.terminalMode();
  MakeRawKeepingLineSettings(mode);
  mode.c_cflag |= CRTSCTS;
  mode.c_cflag &= ~HUPCL;
  // Must follow MakeRawKeepingLineSettings, which clears IXON.
  mode.c_iflag |= IXON | IXOFF;
  tcsetattr(readFd(), TCSANOW, &mode);
  int status = 0;
  hasModemLines_ = ioctl(readFd(), TIOCMGET, &status) == 0;
}

bool SerialLink::LineDropped() {
  if (!hasModemLines_) return false;
  int status = 0;
  // The signals could be read when the line was prepared, so a failure now counts as lost carrier.
  if (ioctl(readFd(), TIOCMGET, &status) != 0) return true;
  return (status & TIOCM_CAR) == 0;
}

}  // namespace soe
