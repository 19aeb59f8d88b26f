#pragma once
// soemaint from its command line to its exit status: "/M" runs the
// unattended daily maintenance, anything else the menu. A file-system
// error ends it with one line on standard error naming the file and the
// reason, and status 1.

#include <ostream>
#include <string>
#include <vector>

#include "maint/maint_context.h"
#include "platform/console.h"

namespace soe {

// The whole command line, leading blanks ignored and upper-cased, is "/M".
bool IsUnattendedCommandLine(const std::vector<std::string>& args);

struct MaintProgramStreams {
  std::ostream& out;   // the plain-text lines of an unattended run
  std::ostream& err;   // error messages
  bool outIsTerminal;  // an unattended run then draws on the console
};

int RunMaintProgram(const std::vector<std::string>& args, const MaintContext& context,
                    ConsoleTerminal& console, const MaintProgramStreams& streams);

}  // namespace soe
