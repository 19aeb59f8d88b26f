#pragma once
// A caller on the standard input and output the BBS handed over (a pipe,
// a pty, or anything else that reads and writes); a terminal there is put
// in raw mode for the call and restored on every way out.

#include <memory>

#include "platform/fd_link.h"

namespace soe {

class StdioLink : public FdLink {
 public:
  // Takes over duplicates of descriptors 0 and 1; nullptr with errno when
  // they cannot be duplicated.
  static std::unique_ptr<StdioLink> Open(Clock& clock);

 private:
  StdioLink(Clock& clock, int readFd, int writeFd) : FdLink(clock, readFd, writeFd) {}
};

}  // namespace soe
