#pragma once
// The line to the caller: a serial device, the standard input/output the
// BBS handed over, an inherited socket (with telnet), or a test script.

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace soe {

class CallerLink : public InputSource {
 public:
  // Sends every byte (after anything queued) before returning. A carrier
  // loss while sending, or no progress for the stall limit, drops the rest
  // and marks the carrier lost.
  virtual void SerialSend(std::string_view bytes) = 0;
  // Queues bytes for the caller, in order: Flush sends them, and so does
  // any look at the input or the carrier, a SerialSend and closing. The
  // door's output between two waits so leaves in one write.
  virtual void Queue(std::string_view bytes) = 0;
  virtual void Flush() = 0;
  // The next received byte, or 0 when none is waiting. Never waits.
  virtual unsigned char SerialReceive() = 0;
  virtual bool SerialCharWaiting() = 0;
  // True once the caller is gone; stays true.
  virtual bool SerialCarrierLost() = 0;
  virtual void SerialPurgeInput() = 0;
  // Releases the line without hanging up.
  virtual void SerialClose() = 0;
  // Seconds without output progress after which the caller counts as gone.
  virtual void SetSendStallLimit(double seconds) = 0;
  // How often a waiting door must look at the carrier: for a line whose
  // hang-up no descriptor shows (a modem's carrier detect). Other lines
  // wake the door through their descriptor.
  virtual double CarrierCheckSeconds() const { return std::numeric_limits<double>::infinity(); }
};

// What the start-up asks for; the factory picks the kind.
struct LinkRequest {
  enum class Kind { kSerialPort, kStandardIo, kDescriptor };
  Kind kind = Kind::kSerialPort;
  int comPort = 0;      // kSerialPort: COM number
  int descriptor = -1;  // kDescriptor: an inherited socket or tty
};

class LinkFactory {
 public:
  virtual ~LinkFactory() = default;
  // Opens the link; throws RunTimeError (68 "Device unavailable") when a
  // serial device cannot be opened. Returns nullptr when "/FD" finds no
  // usable standard input/output ("Fossil driver not initialized!").
  virtual std::unique_ptr<CallerLink> SerialOpen(const LinkRequest& request) = 0;
  // What kind of descriptor `fd` is: for choosing the DOOR32.SYS link.
  enum class DescriptorKind { kClosed, kSocket, kTerminal, kOther };
  virtual DescriptorKind Classify(int fd) const = 0;
};

}  // namespace soe
