#include "game/presence.h"

#include <system_error>

#include "game/game.h"

namespace soe {

std::filesystem::path PresencePath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kPresenceDirName / (std::to_string(playerNumber) + ".lck");
}

bool PlayerIsPresent(const std::filesystem::path& gameDir, int playerNumber) {
  return PresenceLock::IsHeldByAnyone(PresencePath(gameDir, playerNumber));
}

// Without the lock the game still runs as it always did; the only loss is
// that another node's log-in may clear this player's Online flag.
void Game::HoldPresence() {
  if (presence_.Held() && presenceNumber_ == record.PlayerNumber) return;
  presence_.Release();
  presenceNumber_ = 0;
  std::error_code ignored;
  std::filesystem::create_directories(gameDir / kPresenceDirName, ignored);
  if (presence_.Acquire(PresencePath(gameDir, record.PlayerNumber)))
    presenceNumber_ = record.PlayerNumber;
}

}  // namespace soe
