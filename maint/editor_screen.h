#pragma once
// The player editor on the local console, behind the menu's first item:
// a list of the players to move through and search, and one player's
// record whose fields are changed one at a time within their limits, or
// the player retired. Nothing is held locked while it waits for a key.

#include "maint/maint_context.h"
#include "maint/maint_output.h"
#include "platform/console.h"

namespace soe {

// Returns when the sysop leaves the list with Esc, or the console goes
// away. The caller redraws its own screen.
void RunPlayerEditor(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console);

// Who is in the game, on a screen of its own until any key.
void ShowWhoIsPlaying(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console);

}  // namespace soe
