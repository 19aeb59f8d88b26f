#include "game/presence.h"

#include <system_error>

#include "game/game.h"

namespace soe {

bool Game::HoldPresence() {
  if (presence_.Held() && presenceNumber_ == record.PlayerNumber) return true;
  presence_.Release();
  presenceNumber_ = 0;
  std::error_code ignored;
  std::filesystem::create_directories(gameDir / kPresenceDirName, ignored);
  if (!presence_.Acquire(PresencePath(gameDir, record.PlayerNumber))) return false;
  presenceNumber_ = record.PlayerNumber;
  // Only the sysop's list of who plays where reads it: a label that cannot
  // be written costs that list its node number, nothing more.
  presence_.Label(PresenceLabel(door.caller().nodeNumber));
  return true;
}

}  // namespace soe
