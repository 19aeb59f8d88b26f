#pragma once
// "Reset Current Game": after a yes/no confirmation below the menu, empties
// MAIL and deletes "player.dat" and "umn.dat", so that the next caller
// starts a new game. Refused while any player is in the game.

#include "maint/maint_context.h"
#include "maint/maint_output.h"
#include "platform/console.h"

namespace soe {

void ResetGame(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console);

// True while some node holds the presence lock of a player.
bool AnyPlayerInTheGame(const std::filesystem::path& gameDir);

}  // namespace soe
