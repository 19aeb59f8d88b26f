#include "platform/stdio_link.h"

#include <termios.h>
#include <unistd.h>

#include "platform/posix_io.h"

namespace soe {

std::unique_ptr<StdioLink> StdioLink::Open(Clock& clock) {
  int in = DuplicateCloseOnExec(STDIN_FILENO);
  if (in < 0) return nullptr;
  int out = DuplicateCloseOnExec(STDOUT_FILENO);
  if (out < 0) {
    posix::CloseQuietly(in);
    return nullptr;
  }
  std::unique_ptr<StdioLink> link(new StdioLink(clock, in, out));
  // Both modes are saved before either changes: 0 and 1 are often one
  // open file, and what is restored must be what the BBS had.
  SavedDescriptorMode& input = link->SaveModeOf(in);
  link->SaveModeOf(out);
  if (input.IsTerminal()) {
    termios raw = input.terminalMode();
    MakeRawKeepingLineSettings(raw);
    tcsetattr(in, TCSANOW, &raw);
  }
  // Output must never block inside write(): a caller who stops reading
  // is noticed by the stall limit instead.
  SetNonBlocking(out);
  return link;
}

}  // namespace soe
