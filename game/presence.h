#pragma once
// A player's presence in the game: while a node plays a character it holds
// an exclusive lock on ONLINE/<PlayerNumber>.lck in the game directory.
// The system drops the lock when the process ends, however it ends, so a
// flag left by a crashed node can be told from a player still playing.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "game/records/game_files.h"

namespace soe {

std::filesystem::path PresencePath(const std::filesystem::path& gameDir, int playerNumber);

// True when some node holds the presence lock of `playerNumber`.
bool PlayerIsPresent(const std::filesystem::path& gameDir, int playerNumber);

// The same question for many players in one sweep: the directory is listed
// once, at the first question, and only players with a presence file are
// probed.
class PresenceProbe {
 public:
  explicit PresenceProbe(std::filesystem::path gameDir) : gameDir_(std::move(gameDir)) {}
  bool IsPresent(int playerNumber);

 private:
  std::filesystem::path gameDir_;
  bool listed_ = false;
  std::vector<int> withFiles_;  // sorted
};

}  // namespace soe
