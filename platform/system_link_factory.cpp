/*
 * Turns a link request into an open caller link, chosen by the request's kind and, for inherited
 * descriptors, by what Classify finds behind the number. A serial device that cannot be opened
 * throws, while closed standard input or output yields null, so callers must handle both outcomes.
 */
#include "platform/system_link_factory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/run_time_error.h"
#include "platform/serial_link.h"
#include "platform/socket_link.h"
#include "platform/stdio_link.h"

namespace soe {

std::unique_ptr<CallerLink> SystemLinkFactory::SerialOpen(const LinkRequest& request) {
  switch (request.kind) {
    case LinkRequest::Kind::kSerialPort: {
      const std::string device = SerialDeviceFor(request.comPort, environment_);
      if (auto link = SerialLink::OpenDevice(device, clock_)) return link;
      // Taken before fprintf, which may itself change errno.
      const std::string reason = std::generic_category().message(errno);
      std::fprintf(stderr, "soe: cannot open serial device %s: %s\n", device.c_str(),
                   reason.c_str());
      throw RunTimeError(err::kDeviceUnavailable, 0, device + ": " + reason);
    }
    case LinkRequest::Kind::kStandardIo:
      // Both directions must be open, even though a socket on standard input then carries the
      // whole link alone.
      if (Classify(STDIN_FILENO) == DescriptorKind::kClosed ||
          Classify(STDOUT_FILENO) == DescriptorKind::kClosed)
        return nullptr;
      if (Classify(STDIN_FILENO) == DescriptorKind::kSocket)
        return SocketLink::OverDescriptor(STDIN_FILENO, clock_);
      return StdioLink::Open(clock_);
    case LinkRequest::Kind::kDescriptor:
      switch (Classify(request.descriptor)) {
        case DescriptorKind::kSocket:
          return SocketLink::OverDescriptor(request.descriptor, clock_);
        case DescriptorKind::kTerminal:
          return SerialLink::OverDescriptor(request.descriptor, clock_);
        default:
          // A pipe, file or closed descriptor falls back to standard input/output; that case never
          // recurses, so this goes one level deep.
          return SerialOpen({LinkRequest::Kind::kStandardIo});
      }
  }
  return nullptr;
}

LinkFactory::DescriptorKind SystemLinkFactory::Classify(int fd) const {
  struct stat st {};
  // The descriptor tests come first because st means nothing unless fstat succeeded.
  if (fd < 0 || fcntl(fd, F_GETFD) < 0 || fstat(fd, &st) != 0) return DescriptorKind::kClosed;
  if (S_ISSOCK(st.st_mode)) return DescriptorKind::kSocket;
  if (isatty(fd)) return DescriptorKind::kTerminal;
  return DescriptorKind::kOther;
}

}  // namespace soe
