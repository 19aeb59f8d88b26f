#pragma once
// The nightly pass over "player.dat": every player's absence counted up,
// active players alive with full health, players away 14 days or more
// retired (their mailbox deleted; the record kept as "DELETED" while
// somebody is in the game, else dropped and the rest moved up).

#include "maint/maint_context.h"
#include "maint/maint_output.h"

namespace soe {

inline constexpr int kRetirementDays = 14;

struct MaintenanceTally {
  int records = 0;        // in the old file
  int revived = 0;        // kept as players
  int markedDeleted = 0;  // retired, kept in place as "DELETED"
  int dropped = 0;        // retired and left out of the new file
};

// The pass alone. The player file stays locked from the first read until
// the new file has replaced it in one rename, so that game nodes wait for
// it and "player.dat" is always either the old file or the whole new one.
MaintenanceTally RunMaintenancePass(const MaintContext& context);

// The pass with its screen lines: `unattended` when started with "/M",
// else from the menu, below the menu box.
void RunDailyMaintenance(const MaintContext& context, MaintOutput& output, bool unattended);

}  // namespace soe
