// The end of every call: farewell, drop file back to the BBS, a pending
// error logged, the line released.

#include <algorithm>
#include <cctype>

#include "dropfiles/drop_file.h"
#include "framework/door_session.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

// Spaces that centre a text of `length` characters for a caller without
// ANSI, who cannot be positioned.
std::string CentringSpaces(size_t length) {
  const int measured = static_cast<int>(std::min<size_t>(length, 78));
  return std::string(static_cast<size_t>(std::max(0, (80 - measured) / 2)), ' ');
}

}  // namespace

void DoorSession::DoorExit(std::string_view mode) {
  if (dropFile_.localRun()) {
    NewLine(1);
    Print("Returning you to DOS", At{}, Pen{15}, Style{.colourCodes = false, .lineEnd = true});
  } else {
    if (mode.size() == 1 && std::toupper(static_cast<unsigned char>(mode[0])) == 'Y') SayFarewell();
    if (output_.link() != nullptr)
      output_.link()->Flush();  // the farewell first, then the BBS's file
    WriteDropFileBack();
  }
  dropFile_.LogRecordedError();
  if (!user().localMode) CloseCallerLink();
  PresentLocal();
  throw ProgramExit{0};
}

void DoorSession::SayFarewell() {
  NewLine(1);
  const std::string thanks = "Thank you for using ^" + dropFile_.doorName() + "^";
  const std::string reloads = "Please wait while |" + config().bbsName + "| reloads.";
  if (user().ansiOn) {
    Print(thanks, At::Centred(0), Pen{14}, Style{.lineEnd = true});
    Print(reloads, At::Centred(0), Pen{11});
  } else {
    Print(CentringSpaces(20 + dropFile_.doorName().size()) + thanks, At{}, Pen{14},
          Style{.lineEnd = true});
    const size_t plainLength =
        std::string_view("PLEASE WAIT WHILE  RELOADS.").size() + config().bbsName.size();
    Print(CentringSpaces(plainLength) + reloads, At{}, Pen{11});
  }
  Print(" ", At{}, Pen{15}, Style{.colourCodes = false, .lineEnd = true});
}

void DoorSession::WriteDropFileBack() {
  // The BBS reads the minutes left: take them from the clock now, not
  // from the last redraw of the status line.
  UpdateTimeAccounts();
  try {
    dropFile_.WriteBack(accounts_.minutesLeftNow(), accounts_.sysopTimeAdjust(),
                        [this](const std::string& message) { ShowDropFileReadError(message); });
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  } catch (const UnknownDropFileType&) {
    output_.screen().Clear(Attribute{});
    ErrorBanner();
    output_.screen().PutText(20, 20, "Error writing System File!!", Attribute{15, 0, false});
    PresentLocal();
    clock().Sleep(4);
  }
}

}  // namespace soe
