/*
 * Sweeps the game directory, then its mail directory, for temporary files that dead processes
 * abandoned.
 */
#include "game/records/leftover_files.h"

#include "game/records/mailbox.h"
#include "platform/sibling_temp_files.h"

namespace soe {

void RemoveLeftoverTempFiles(const std::filesystem::path& gameDir) {
  RemoveAbandonedSiblingTemps(gameDir);
  RemoveAbandonedSiblingTemps(gameDir / kMailDirName);
}

}  // namespace soe
