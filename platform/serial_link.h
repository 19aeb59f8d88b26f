#pragma once
// A caller on a serial line: a device the door opens itself (COM port n),
// or an inherited terminal descriptor. Raw mode with RTS/CTS and XON/XOFF;
// carrier from DCD where the line has modem signals, otherwise present
// until the line hangs up; closing never lowers DTR.

#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/fd_link.h"

namespace soe {

// The device of COM port `comPort`: $SOE_COM<n>, else /dev/ttyS<n-1>.
std::string SerialDeviceFor(int comPort, const Environment& environment);

class SerialLink : public FdLink {
 public:
  // nullptr with errno when the device cannot be opened.
  static std::unique_ptr<SerialLink> OpenDevice(const std::string& device, Clock& clock);
  // Takes over a duplicate of an inherited terminal descriptor.
  static std::unique_ptr<SerialLink> OverDescriptor(int fd, Clock& clock);

  // Carrier detect is read, not signalled: a waiting door looks each second.
  double CarrierCheckSeconds() const override {
    return hasModemLines_ ? 1.0 : FdLink::CarrierCheckSeconds();
  }

 private:
  SerialLink(Clock& clock, int fd) : FdLink(clock, fd, fd) {}
  void PrepareLine();
  bool LineDropped() override;

  bool hasModemLines_ = false;
};

}  // namespace soe
