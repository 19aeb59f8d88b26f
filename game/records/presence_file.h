#pragma once
// A player's presence in the game: while a node plays a character it holds
// an exclusive lock on ONLINE/<PlayerNumber>.lck in the game directory, and
// the file names that node. The system drops the lock when the process
// ends, however it ends, so a flag left by a crashed node can be told from
// a player still playing. Shared by the game, which holds the locks, and
// soemaint, which refuses to change a player in the game and lists them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/records/game_files.h"

namespace soe {

std::filesystem::path PresencePath(const std::filesystem::path& gameDir, int playerNumber);

// True when some node holds the presence lock of `playerNumber`.
bool PlayerIsPresent(const std::filesystem::path& gameDir, int playerNumber);

// What a node writes into the presence file it holds: its node number.
std::string PresenceLabel(int nodeNumber);
// The node number in a presence file's text; nothing when it names none
// (a node of an older version, or a damaged file).
std::optional<int> NodeOfPresenceLabel(std::string_view label);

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

// Every presence lock held now, in order of player number.
struct PresenceHolder {
  int playerNumber = 0;
  std::optional<int> node;  // as the holder wrote it
};
std::vector<PresenceHolder> PresenceHolders(const std::filesystem::path& gameDir);

}  // namespace soe
