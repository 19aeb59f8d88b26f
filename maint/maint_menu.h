#pragma once
// The maintenance menu: a title panel and a box of four items on the
// local console, moved through with the arrow keys and chosen with Enter,
// until "Quit Config".

#include "maint/maint_context.h"
#include "platform/console.h"
#include "platform/local_screen.h"

namespace soe {

// Returns after "Quit Config" has drawn the quit screen, or when the
// console has gone away.
void RunMaintMenu(const MaintContext& context, LocalScreen& screen, ConsoleTerminal& console);

}  // namespace soe
