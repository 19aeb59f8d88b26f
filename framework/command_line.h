#pragma once
// The command line the BBS starts the door with: the node configuration
// file first, then switches. Switches count only as whole words after the
// first one, so that a path such as /usr/local/... or /srv/fdoors/... never
// turns into one.

#include <string>
#include <vector>

#include "platform/environment.h"

namespace soe {

struct CommandLine {
  std::string configPath;  // first word, blanks trimmed; empty when none
  bool localRun = false;   // "LOCAL": a test run on the BBS machine
  bool fossil = false;     // "/FD": the caller is on standard input/output
  int irqNumber = 0;       // "/n", or the IRQ variable for "%IRQ%"
};

// `args` are the program's arguments after its name. The first argument is
// the configuration path as a whole (it may hold blanks); the others are
// split at blanks and matched in any case. "LOCAL" also counts as the first
// word, since "soe LOCAL" is how a local run is started.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const Environment& environment);

}  // namespace soe
