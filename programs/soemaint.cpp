// soemaint: the sysop's maintenance program, run in the game directory.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "maint/editor_command.h"
#include "maint/maint_program.h"
#include "maint/maint_usage.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
  using namespace soe;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AsksForMaintUsage(args)) {
    std::cout << MaintUsage();
    return 0;
  }
  try {
    HangupSignals::Install();
    SystemClock clock;
    ProcessEnvironment environment;
    const bool outIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    // From cron there is no terminal to take: the lines go out as text.
    // The editor's command-line forms print plain lines wherever they go.
    const bool needsConsole =
        !IsEditorCommandLine(args) && (outIsTerminal || !IsUnattendedCommandLine(args));
    auto console = needsConsole ? OpenLocalConsole(environment, true) : MakeDetachedConsole();
    const MaintContext context{std::filesystem::current_path(), clock};
    return RunMaintProgram(args, context, *console, {std::cout, std::cerr, outIsTerminal});
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const std::exception& e) {
    std::cerr << "soemaint: " << e.what() << '\n';
    return 1;
  }
}
