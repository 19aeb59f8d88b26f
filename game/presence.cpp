#include "game/presence.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "game/game.h"

namespace soe {

std::filesystem::path PresencePath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kPresenceDirName / (std::to_string(playerNumber) + ".lck");
}

bool PlayerIsPresent(const std::filesystem::path& gameDir, int playerNumber) {
  return PresenceLock::IsHeldByAnyone(PresencePath(gameDir, playerNumber));
}

bool PresenceProbe::IsPresent(int playerNumber) {
  if (!listed_) {
    listed_ = true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gameDir_ / kPresenceDirName, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lck") != 0) continue;
      int number = 0;
      const auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size() - 4, number);
      if (err == std::errc() && ptr == name.data() + name.size() - 4) withFiles_.push_back(number);
    }
    std::sort(withFiles_.begin(), withFiles_.end());
  }
  if (!std::binary_search(withFiles_.begin(), withFiles_.end(), playerNumber)) return false;
  return PlayerIsPresent(gameDir_, playerNumber);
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
