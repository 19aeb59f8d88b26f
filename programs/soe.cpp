// soe: the game, started by the BBS for one caller in the game directory.

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "framework/door_session.h"
#include "game/game.h"
#include "game/records/player_record.h"
#include "platform/environment.h"
#include "platform/monitor_console.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "platform/system_clock.h"
#include "platform/system_link_factory.h"
#include "platform/system_random.h"
#include "platform/terminal_console.h"

namespace {

// A local run ("LOCAL" as a word after the configuration path) plays on
// the program's own terminal.
bool IsLocalRun(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i)
    if (soe::AsciiUpper(args[i]) == "LOCAL") return true;
  return false;
}

// Every way out returns from here, so the console's destructor restores
// the terminal.
int RunGame(const std::vector<std::string>& args) {
  soe::ProcessEnvironment environment;
  soe::SystemClock clock;
  soe::SystemRandom random(clock);
  soe::SystemLinkFactory links(clock, environment);
  const bool localRun = IsLocalRun(args);
  auto console = soe::OpenLocalConsole(environment, localRun);
  // A BBS gives the door no terminal: the console is offered to `soewatch`
  // on the node's socket too. A local run plays at the sysop's terminal and
  // leaves the name to the real node.
  if (!localRun) console = soe::AddSysopMonitor(std::move(console), ".", environment);
  soe::DoorSession door(soe::DoorPlatform{clock, *console, links, environment, random, "."});
  soe::Game game(door, ".");
  try {
    game.Run(args);
  } catch (const soe::ProgramExit& exit) {
    return exit.status;
  } catch (const soe::RunTimeError& error) {
    // A failure of the error handler itself (the log cannot be written).
    std::fprintf(stderr, "soe: run-time error %d %s\n", error.number(), error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunGame(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soe: %s\n", error.what());
    return 1;
  }
}
