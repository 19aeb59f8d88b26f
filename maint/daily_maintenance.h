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
  int records = 0;           // in the old file
  int revived = 0;           // kept as players
  int markedDeleted = 0;     // retired, kept in place as "DELETED"
  int dropped = 0;           // retired and left out of the new file
  bool alreadyDone = false;  // tonight's pass had already ran: nothing changed
};

// "maint.day": the date of the last pass and a checksum of the player file
// it wrote, written with that file.
inline constexpr const char* kPassMarkFileName = "maint.day";

// The nightly event's pass runs once a night: run again on the same date
// with the player file as that night's pass left it (the pass was killed
// after its change and run again, or the event fired twice), it does
// nothing, so no night is counted twice. From the menu it always runs.
enum class PassRepeat { kAlways, kOncePerNight };

// Removes what killed processes left in the game directory and MAIL: the
// hidden files of a replace that never finished (only those whose process
// is gone) and the old pass's "maint.tmp".
void RemoveLeftoverFiles(const std::filesystem::path& gameDir);

// The pass alone. The player file stays locked from the first read until
// the new records are written in place through the journal together with
// the removal of the retired players' mailboxes, so that game nodes wait
// for it and see either the old state or the whole new one.
MaintenanceTally RunMaintenancePass(const MaintContext& context,
                                    PassRepeat repeat = PassRepeat::kAlways);

// The pass with its screen lines: `unattended` when started with "/M",
// else from the menu, below the menu box.
void RunDailyMaintenance(const MaintContext& context, MaintOutput& output, bool unattended);

}  // namespace soe
