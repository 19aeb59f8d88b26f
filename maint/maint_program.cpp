/*
 * Picks one job from the command line and turns its outcome into an exit status. The editor's
 * commands are tried first, then "/M", and what is left opens the menu, which needs an attached
 * console. The jobs report file errors by throwing, and RunMaintProgram catches them in one place,
 * so a job needs no error output of its own for these.
 */
#include "maint/maint_program.h"

#include <filesystem>

#include "game/records/player_record.h"
#include "maint/daily_maintenance.h"
#include "maint/editor_command.h"
#include "maint/maint_menu.h"
#include "maint/maint_output.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

void RunUnattended(const MaintContext& context, ConsoleTerminal& console,
                   const MaintProgramStreams& streams) {
  // Both are needed: with output sent to a file, the lines go there as plain text even if a
  // console is attached.
  if (streams.outIsTerminal && console.Attached()) {
    LocalScreen screen;
    ScreenOutput output(screen, console);
    RunDailyMaintenance(context, output, true);
  } else {
    PlainTextOutput output(streams.out);
    RunDailyMaintenance(context, output, true);
  }
}

void ReportError(std::ostream& err, const std::string& what, int number) {
  err << "soemaint: ";
  if (what.empty()) {
    err << "run-time error " << number;
  } else {
    err << what;
  }
  err << '\n';
}

}  // namespace

bool IsUnattendedCommandLine(const std::vector<std::string>& args) {
  // The arguments joined as the shell split them: the command line.
  std::string line;
  // Joining lets a blank inside an argument count as one between arguments: " /m" matches, while
  // "/M" followed by "x" becomes "/M x" and does not.
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ' ';
    line += args[i];
  }
  const size_t start = line.find_first_not_of(' ');
  return start != std::string::npos && AsciiUpper(line.substr(start)) == "/M";
}

int RunMaintProgram(const std::vector<std::string>& args, const MaintContext& context,
                    ConsoleTerminal& console, const MaintProgramStreams& streams) {
  try {
    if (IsEditorCommandLine(args)) return RunEditorCommand(args, context, streams.out, streams.err);
    if (IsUnattendedCommandLine(args)) {
      RunUnattended(context, console, streams);
      return 0;
    }
    if (!console.Attached()) {
      streams.err << "soemaint: the menu needs a terminal; \"soemaint /M\" runs the daily "
                     "maintenance without one\n";
      return 1;
    }
    LocalScreen screen;
    RunMaintMenu(context, screen, console);
    return 0;
  } catch (const RunTimeError& e) {
    ReportError(streams.err, e.what(), e.number());
  } catch (const std::filesystem::filesystem_error& e) {
    // The text always holds at least ": ", so ReportError never falls back to the number and 0 is
    // not printed.
    ReportError(streams.err, e.path1().string() + ": " + e.code().message(), 0);
  }
  return 1;
}

}  // namespace soe
