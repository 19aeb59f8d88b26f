#pragma once
// What every job of the maintenance program works with: the game
// directory, the clock and the share-retry setting for the player file.

#include <filesystem>

#include "platform/clock.h"
#include "platform/shared_file.h"

namespace soe {

struct MaintContext {
  std::filesystem::path gameDir;
  Clock& clock;
  ShareRetry retry{};
};

// One second, drawn so that the sysop can read a line before it changes.
inline constexpr double kMaintPauseSeconds = 1.0;

}  // namespace soe
