#include "game/presence.h"

#include <system_error>

#include "game/game.h"

namespace soe {
namespace {

// Another node that only looks whether a player is in the game (a battle
// choosing its opponent, a log-in's sweep of stale flags, the sysop's list
// of who plays) holds the lock for a moment; a node in the game holds it
// for the whole visit. A refusal is believed once it outlasts a few short
// pauses of two PC ticks.
constexpr int kPresenceTries = 4;
constexpr double kPresencePauseSeconds = 2 / kTicksPerSecond;

}  // namespace

bool Game::HoldPresence() {
  if (presence_.Held() && presenceNumber_ == record.PlayerNumber) return true;
  presence_.Release();
  presenceNumber_ = 0;
  std::error_code ignored;
  std::filesystem::create_directories(gameDir / kPresenceDirName, ignored);
  const std::filesystem::path path = PresencePath(gameDir, record.PlayerNumber);
  for (int attempt = 1; !presence_.Acquire(path); ++attempt) {
    if (attempt == kPresenceTries) return false;
    door.clock().Sleep(kPresencePauseSeconds);
  }
  presenceNumber_ = record.PlayerNumber;
  // Only the sysop's list of who plays where reads it: a label that cannot
  // be written costs that list its node number, nothing more.
  presence_.Label(PresenceLabel(door.caller().nodeNumber));
  return true;
}

}  // namespace soe
