#pragma once
// A game on the real platform pieces, with no caller and no console: what
// the benchmarks time is the game's own file work on this machine's disk.

#include <filesystem>
#include <memory>

#include "framework/door_session.h"
#include "game/game.h"
#include "platform/environment.h"
#include "platform/system_clock.h"
#include "platform/system_link_factory.h"
#include "platform/system_random.h"
#include "platform/terminal_console.h"

namespace soe::bench {

struct RealGame {
  explicit RealGame(const std::filesystem::path& dir)
      : door(DoorPlatform{clock, *console, links, environment, random, dir}), game(door, dir) {}

  ProcessEnvironment environment;
  SystemClock clock;
  SystemRandom random{clock};
  SystemLinkFactory links{clock, environment};
  std::unique_ptr<ConsoleTerminal> console = MakeDetachedConsole();
  DoorSession door;
  Game game;
};

}  // namespace soe::bench
