#include "platform/socket_link.h"

#include <sys/socket.h>

namespace soe {

std::unique_ptr<SocketLink> SocketLink::OverDescriptor(int fd, Clock& clock) {
  const int own = DuplicateCloseOnExec(fd);
  if (own < 0) return nullptr;
  std::unique_ptr<SocketLink> link(new SocketLink(clock, own));
  link->SendRaw(link->telnet_.OpeningOffer());
  return link;
}

// Per call, not O_NONBLOCK: the socket's open file is shared with the BBS,
// whose own use of it must not change.
ssize_t SocketLink::ReadRaw(char* buffer, size_t size) {
  return ::recv(readFd(), buffer, size, MSG_DONTWAIT);
}

ssize_t SocketLink::WriteRaw(const char* bytes, size_t size) {
  return ::send(writeFd(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SocketLink::Absorb(std::string_view received) {
  std::string data, replies;
  telnet_.Feed(received, data, replies);
  AppendInput(data);
  if (!replies.empty()) QueueRaw(replies);
}

void SocketLink::EncodeOutput(std::string_view bytes, std::string& out) {
  TelnetFilter::AppendEscaped(bytes, out);
}

}  // namespace soe
