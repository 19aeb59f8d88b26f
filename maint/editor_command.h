#pragma once
// soemaint's command-line forms for scripts and the sysop's shell, with
// plain lines on standard output and refusals on standard error:
//   /L [text]                          the players, or those matching text
//   /E <alias>                         one player's record
//   /E <alias> field=value ...         changes within the fields' limits
//   /E <alias> retire                  retires the player
//   /W                                 who is in the game now
// Exit status 0 when done, 2 when refused (nothing written), 1 for a file
// error (reported by the caller).

#include <ostream>
#include <string>
#include <vector>

#include "maint/maint_context.h"

namespace soe {

inline constexpr int kRefusedStatus = 2;

// True when the first argument is /L, /E or /W (any letter case).
bool IsEditorCommandLine(const std::vector<std::string>& args);

int RunEditorCommand(const std::vector<std::string>& args, const MaintContext& context,
                     std::ostream& out, std::ostream& err);

}  // namespace soe
