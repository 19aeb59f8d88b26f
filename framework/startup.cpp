// Start-up: command line, node configuration, drop file, status line and
// the caller's link.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "dropfiles/drop_file.h"
#include "framework/command_line.h"
#include "framework/door_session.h"
#include "platform/caller_charset.h"
#include "platform/line_identity.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace soe {
namespace {

// Start-up failures that are not run-time errors end with this status, so
// that the BBS can tell a door that never ran from a finished call.
constexpr int kStartupFailureStatus = 1;
constexpr int kDriverAnswered = 0x1954;

// Port 0 on a remote call names no port at all: the call goes on as a
// local one does, its output going nowhere and its carrier never lost.
bool NamesNoPort(const LinkRequest& request) {
  return request.kind == LinkRequest::Kind::kSerialPort && request.comPort < 1;
}

}  // namespace

std::ostream& DoorSession::Diagnostics() const {
  return platform_.diagnostics != nullptr ? *platform_.diagnostics : std::cerr;
}

void DoorSession::DoorStartup(const std::vector<std::string>& args) {
  HangupSignals::Install();
  accounts_.Start();
  supervisor_.Start();
  output_.MoveCursorTo(1, 1);

  const CommandLine line = ParseCommandLine(args, environment());
  dropFile_.TakeCommandLine(line);

  if (line.localRun) {
    dropFile_.FillLocalUser();
  } else {
    if (line.configPath.empty()) EndWithoutConfigurationFile();
    ReadConfigurationAndDropFile(line.configPath);
  }

  // firstName and localMode come set: by the drop-file reader's
  // normalisation, or for a local run by FillLocalUser.
  StatusLine();
  output_.MoveCursorTo(std::clamp(output_.screen().CursorRow(), 1, 23),
                       std::clamp(output_.screen().CursorCol(), 1, 80));

  if (!user().localMode && !NamesNoPort(dropFile_.CallerLinkRequest(platform_.links)))
    OpenCallerLink();
  // Someone else's socket under the monitor's name is a sign of trouble in
  // the game directory: the sysop hears of it rather than finding a node
  // without its monitor.
  if (const std::string problem = console().ServeNode(user().nodeNumber); !problem.empty()) {
    Diagnostics() << "soe: " << problem << '\n';
    dropFile_.AppendLogLine(problem);
  }
}

void DoorSession::ReadConfigurationAndDropFile(const std::string& configPath) {
  try {
    dropFile_.Read(configPath,
                   [this](const std::string& message) { ShowDropFileReadError(message); });
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  } catch (const UnknownDropFile&) {
    EndWithConfigurationError();
  }
  if (!dropFile_.NamesCaller()) EndWithoutCallerName();
}

void DoorSession::ShowDropFileReadError(const std::string& message) {
  output_.screen().Clear(Attribute{});
  output_.screen().PutText(19, 20, message, Attribute{12, 0, false});
  PresentLocal();
  clock().Sleep(4);
}

void DoorSession::EndWithoutConfigurationFile() {
  static constexpr std::string_view kMessage = "No Configuration file has been specified!";
  output_.screen().Clear(Attribute{});
  ErrorBanner();
  output_.screen().PutText(20, 20, kMessage, Attribute{15, 0, false});
  PresentLocal();
  Diagnostics() << kMessage << '\n';
  clock().Sleep(3);
  throw ProgramExit{kStartupFailureStatus};
}

void DoorSession::EndWithConfigurationError() {
  static constexpr std::string_view kLines =
      "Configuration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n";
  output_.screen().Write("\r\n\r\n");
  output_.screen().Write(kLines);
  PresentLocal();
  std::string plain(kLines);
  std::erase(plain, '\r');
  Diagnostics() << plain;
  clock().Sleep(3);
  throw ProgramExit{kStartupFailureStatus};
}

void DoorSession::EndWithoutCallerName() {
  // Without a name the caller cannot be told apart from any other, and the
  // game would file their play under nobody.
  static constexpr std::string_view kMessage =
      "The drop file names no caller; the door cannot start.";
  output_.screen().Write("\r\n\r\n");
  output_.screen().Write(kMessage);
  output_.screen().Write("\r\n");
  PresentLocal();
  Diagnostics() << kMessage << " (" << config().dropFileOpenPath << ")\n";
  clock().Sleep(3);
  throw ProgramExit{kStartupFailureStatus};
}

void DoorSession::ReleaseConsoleFromCallerLine(int fd, bool& told) {
  if (fd < 0) return;
  const SameLine same = console().ReleaseIfUsing(fd);
  if (told || same == SameLine::kNo) return;
  // Standard error on the caller's line too would tell the caller, and
  // never the sysop.
  if (platform_.diagnostics == nullptr && CompareLines(STDERR_FILENO, fd) != SameLine::kNo) return;
  // The program's own terminal being the caller's line is the usual
  // hand-over and needs no word; a console the sysop named, or one that
  // cannot be told apart from the line, does.
  const auto named = environment().Get("SOE_CONSOLE");
  if (same == SameLine::kCannotTell) {
    Diagnostics() << "soe: cannot tell whether the local console is the caller's line; "
                     "this call runs without a local console\n";
    told = true;
  } else if (named && !named->empty()) {
    Diagnostics() << "soe: SOE_CONSOLE is the caller's line; "
                     "this call runs without a local console\n";
    told = true;
  }
}

void DoorSession::OpenCallerLink() {
  const LinkRequest request = dropFile_.CallerLinkRequest(platform_.links);
  bool told = false;
  // The console lets go of a terminal the link is about to take, so the
  // link saves the terminal's own mode, not the console's raw one.
  if (request.kind == LinkRequest::Kind::kStandardIo) {
    ReleaseConsoleFromCallerLine(STDIN_FILENO, told);
    ReleaseConsoleFromCallerLine(STDOUT_FILENO, told);
  }
  if (request.kind == LinkRequest::Kind::kDescriptor)
    ReleaseConsoleFromCallerLine(request.descriptor, told);
  try {
    output_.AttachLink(
        LinkForCharset(platform_.links.SerialOpen(request), CallerCharsetFrom(environment())));
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  }
  // A serial device is known by what it is only once it is open (its path
  // may be a link, or /dev/tty): the console never shares it either.
  if (output_.link() != nullptr)
    ReleaseConsoleFromCallerLine(output_.link()->PollDescriptor(), told);
  if (output_.link() == nullptr) {
    portStatus_ = 0;
    ClearScreen(0);
    Print("Fossil driver not initialized!", At{10, 1, true}, Pen{12, 0, true},
          Style{.colourCodes = false, .lineEnd = true});
    PresentLocal();
    clock().Sleep(5);
    DoorExit("Y");
  }
  portStatus_ = kDriverAnswered;
  output_.ApplySendStallLimit();
}

void DoorSession::CloseCallerLink() { output_.CloseLink(); }

void DoorSession::DetectGraphics() {
  if (user().localMode) {
    user().ansiOn = true;
    return;
  }
  for (int attempt = 0; attempt < 2 && output_.link() != nullptr; ++attempt) {
    output_.link()->SerialPurgeInput();
    SendToCaller("\x1b[6n");
    if (AnswerHoldsBracket(2.0)) {
      output_.link()->SerialPurgeInput();
      user().ansiOn = true;
      return;
    }
  }
}

bool DoorSession::AnswerHoldsBracket(double seconds) {
  // Waits out the whole answer time unless the bracket comes: a terminal
  // may send its answer in pieces.
  const double deadline = MonotonicNow() + seconds;
  InputSource* sources[] = {output_.link()};
  for (;;) {
    while (output_.link()->SerialCharWaiting())
      if (output_.link()->SerialReceive() == '[') return true;
    const double left = deadline - MonotonicNow();
    if (left <= 0 || output_.link()->SerialCarrierLost()) return false;
    clock().WaitForInput(sources, left);
  }
}

}  // namespace soe
