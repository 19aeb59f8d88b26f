// The framework's handler for run-time errors: shown on the local screen,
// logged to LINTEL.ERR, and the program ends without touching the drop file.

#include <array>
#include <ostream>
#include <string>
#include <utility>

#include "framework/door_session.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

// An end through the error handler is a failure the BBS can log.
constexpr int kErrorExitStatus = 1;

// Before the port is open the drop-file readers number their steps in
// tens; an error there must not try to reach the caller.
bool IsReaderLocation(int location) {
  return location >= 10 && location <= 70 && location % 10 == 0;
}

}  // namespace

std::string DoorSession::ErrorMessage(int number) {
  static constexpr std::array<std::pair<int, std::string_view>, 31> kTexts{{
      {1, "Loop end without its start"},
      {2, "Malformed statement"},
      {3, "Return without a call"},
      {4, "Read past the end of built-in data"},
      {5, "Illegal Function Call"},
      {6, "Overflow"},
      {7, "Out of Memory"},
      {9, "Subscript out of range"},
      {10, "Name defined twice"},
      {11, "Division by Zero"},
      {13, "Type Mismatch"},
      {14, "Out of String Space"},
      {24, "Device Timeout"},
      {26, "Loop start without its end"},
      {29, "Conditional loop without its end"},
      {30, "Conditional loop end without its start"},
      {50, "Record field overflow"},
      {52, "Bad File Number"},
      {53, "File not found"},
      {54, "Bad File Mode"},
      {55, "File already OPEN"},
      {57, "Device I/O Error"},
      {58, "File Already Exists"},
      {61, "Disk Full"},
      {62, "Input Past End"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  }};
  for (const auto& [n, text] : kTexts)
    if (n == number) return std::string(text);
  return "Undefined error";
}

int DoorSession::MakeAttr(int fg, int bg) {
  const int blink = (fg & 16) != 0 ? 128 : 0;
  return blink | ((bg & 7) << 4) | (fg & 15);
}

void DoorSession::ErrorText(int number, int location) {
  if (IsReaderLocation(location)) {
    user().localMode = true;
    user().localDisplay = true;
  }
  const std::string text = ErrorMessage(number);
  output_.screen().SetWindow(1, 25);
  output_.screen().Clear(Attribute{});
  output_.screen().Write("\r\n");
  ErrorBanner();
  output_.screen().PutText(20, 20, text, Attribute{12, 0, true});
  output_.screen().PutText(20, 20 + static_cast<int>(text.size()), "  Aborting.......",
                           Attribute{15, 0, false});
  PresentLocal();
  clock().Sleep(2);
  dropFile_.AppendErrorLog(" in Line", number, location);
  // Before the caller's line is open (a start-up failure) the sysop may
  // have no console to see the screen on.
  if (output_.link() == nullptr && !dropFile_.localRun())
    Diagnostics() << "soe: " << text << " (error " << number << " at " << location << ")\n";
  throw ProgramExit{kErrorExitStatus};
}

}  // namespace soe
