#pragma once
// A caller on an inherited connected socket (a telnet server's or a
// DOOR32.SYS handle), with the telnet protocol handled.

#include <memory>

#include "platform/fd_link.h"
#include "platform/telnet_filter.h"

namespace soe {

class SocketLink : public FdLink {
 public:
  // Takes over a duplicate of `fd` and offers the telnet options the door
  // needs; nullptr with errno when it cannot be duplicated.
  static std::unique_ptr<SocketLink> OverDescriptor(int fd, Clock& clock);

 private:
  SocketLink(Clock& clock, int fd) : FdLink(clock, fd, fd) {}
  ssize_t ReadRaw(char* buffer, size_t size) override;
  bool ReadNeverWaits() const override { return true; }
  ssize_t WriteRaw(const char* bytes, size_t size) override;
  void Absorb(std::string_view received) override;
  void EncodeOutput(std::string_view bytes, std::string& out) override;

  TelnetFilter telnet_;
};

}  // namespace soe
