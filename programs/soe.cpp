// soe: the game, started by the BBS for one caller in the game directory.

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "framework/command_line.h"
#include "framework/door_session.h"
#include "framework/door_usage.h"
#include "game/game.h"
#include "platform/environment.h"
#include "platform/monitor_console.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "platform/system_clock.h"
#include "platform/system_link_factory.h"
#include "platform/system_random.h"
#include "platform/terminal_console.h"

namespace {

// Every way out returns from here, so the console's destructor restores
// the terminal.
int RunGame(const std::vector<std::string>& args) {
  soe::ProcessEnvironment environment;
  soe::SystemClock clock;
  soe::SystemRandom random(clock);
  soe::SystemLinkFactory links(clock, environment);
  // "soe LOCAL" and "soe NODE1.CFG LOCAL" alike: the command line's own rule.
  const bool localRun = soe::ParseCommandLine(args, environment).localRun;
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
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (soe::AsksForUsage(args)) {
    std::fputs(soe::DoorUsage().data(), stdout);
    return 0;
  }
  try {
    return RunGame(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soe: %s\n", error.what());
    return 1;
  }
}
