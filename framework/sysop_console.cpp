/*
 * Draws rows 24 and 25 of the local screen, either as the caller's status or as help for the sysop
 * keys. Both drawings run between BeginRows, which opens the window to all 25 rows, and EndRows,
 * which shrinks it to 1..23 again and puts the cursor back. The minutes are read from the DoorUser
 * and the TimeAccounts and not counted here, so DoorSession::StatusLine updates the accounts
 * before it calls ShowStatusLine. With the local display off neither drawing touches the screen.
 */
#include "framework/sysop_console.h"

#include <string>

namespace soe {
namespace {

constexpr Attribute kBar{0, 7, false};    // black on white
constexpr Attribute kNode{14, 4, false};  // yellow on red
constexpr Attribute kFlag{0, 7, true};    // blinking black on white
constexpr Attribute kText{15, 0, false};
constexpr int kStatusInterval = 30;

// Pads on the left and never cuts: 45 in width 3 gives " 45", while a longer number comes back
// whole.
std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The call count as the status line has always shown it: with a thousands
// comma from 1000 on, and a small count between blanks.
std::string TimesOnPicture(int timesOn) {
  // 5 becomes " 5 ", 42 stays "42" and 1234 becomes "1,234". One comma is placed, which is enough
  // below a million.
  if (timesOn < 10) return (timesOn >= 0 ? " " : "") + std::to_string(timesOn) + " ";
  std::string digits = std::to_string(timesOn);
  if (timesOn >= 1000) digits.insert(digits.size() - 3, ",");
  return digits;
}

// The column the minute figures start in: one further left from 1000 on.
int FigureColumn(int value) { return value >= 1000 ? 70 : 71; }
// Must agree with FigureColumn: 71 + 3 and 70 + 4 both end the figure in column 73, just before
// the flag in column 74.
size_t FigureWidth(int value) { return value >= 1000 ? 4 : 3; }

}  // namespace

void SysopConsole::BeginRows() {
  screen_.SetCursorVisible(false);
  screen_.SetWindow(1, 25);
  const std::string blanks(kScreenCols, ' ');
  screen_.PutText(24, 1, blanks, kBar);
  screen_.PutText(25, 1, blanks, kBar);
}

// Returns the first free column after the number. Node 7 is padded to two characters, so nodes 7
// and 12 both give 3, and node 123 gives 4.
int SysopConsole::PutNodeNumber() {
  const DoorUser& user = dropFile_.user();
  std::string node = std::to_string(user.nodeNumber);
  if (user.nodeNumber < 10) node += ' ';
  screen_.PutText(24, 1, node, kNode);
  return 1 + static_cast<int>(node.size());
}

void SysopConsole::EndRows(int row, int col) {
  screen_.SetWindow(1, 23);
  screen_.SetAttribute(kText);
  screen_.SetCursor(row, col);
  screen_.SetCursorVisible(true);
}

void SysopConsole::ShowStatusLine(int row, int col) {
  if (!dropFile_.user().localDisplay) return;
  BeginRows();
  helpLineShown_ = false;
  DrawRow24();
  DrawRow25();
  EndRows(row, col);
}

void SysopConsole::DrawRow24() {
  const DoorUser& user = dropFile_.user();
  const int afterNode = PutNodeNumber();
  std::string call = "(" + user.connectSpeed;
  if (!user.localMode && user.errorCorrected) call += "E";
  call += ") " + user.userName;
  screen_.PutText(24, afterNode, call, kBar);
  const int afterName = afterNode + static_cast<int>(call.size());

  const std::string title = dropFile_.doorName() + dropFile_.doorVersion();
  // A title of 19 characters starts at (79 - 19) / 2 = 30. If the caller's text already reaches
  // past that column, the title moves to two columns after it.
  int titleCol = (79 - static_cast<int>(title.size())) / 2;
  if (titleCol < afterName) titleCol = afterName + 2;
  screen_.PutText(24, titleCol, title, kBar);

  screen_.PutText(24, FigureColumn(user.minutesUsed),
                  RightAligned(user.minutesUsed, FigureWidth(user.minutesUsed)), kBar);
  if (dropfile::IsPcboardFamily(user.dropFileType))
    screen_.PutText(24, 74, user.sysopFlagText, kFlag);
  screen_.PutText(24, 75, user.logonTime, kBar);
}

void SysopConsole::DrawRow25() {
  const DoorUser& user = dropFile_.user();
  screen_.PutText(25, 1, user.ansiOn ? "G" : "A", kBar);
  screen_.PutText(25, 3, "(" + user.lastDateOn + ")  ", kBar);
  // Nothing in the door sets the figure in Sec(); it has always read 0.
  screen_.PutText(25, 15, "Sec(0)=" + std::to_string(user.securityLevel), kBar);
  screen_.PutText(25, 27,
                  "Times On=" + TimesOnPicture(user.timesOn) + "  Up:Dn=" +
                      std::to_string(user.uploads) + ":" + std::to_string(user.downloads),
                  kBar);
  screen_.PutText(25, 60, "HOME=Help", kBar);
  const int16_t left = accounts_.minutesLeftNow();
  screen_.PutText(25, FigureColumn(left), RightAligned(left, FigureWidth(left)), kBar);
  screen_.PutText(25, 75, clock_.Now().HoursMinutes(), kBar);
}

void SysopConsole::ShowHelpLine(int row, int col) {
  const DoorUser& user = dropFile_.user();
  // Set before the display check, so that HOME keeps alternating in DoorSession::HelpLine even
  // while nothing is drawn.
  helpLineShown_ = true;
  if (!user.localDisplay) return;
  BeginRows();
  const int afterNode = PutNodeNumber();
  // Codes 0x18 to 0x1B show as the up, down, right and left arrows in the PC character set,
  // matching HandleSysopKey. ALT-N and ALT-X are listed for the PCBoard family alone because
  // ToggleSysopFlag ignores them elsewhere.
  const std::string keys =
      dropfile::IsPcboardFamily(user.dropFileType)
          ? "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
            "\x1b = Level-"
          : " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
            "\x1b = Subtract Level ";
  screen_.PutText(24, afterNode, keys, kBar);
  screen_.PutText(25, 1,
                  "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat",
                  kBar);
  // Columns 12, 24 and 47 are the blanks inside the brackets of the text above; rewording that
  // text means recounting them.
  screen_.PutText(25, 12, user.printerOn ? "Y" : "N", kBar);
  screen_.PutText(25, 24, user.pageBell ? "Y" : "N", kBar);
  screen_.PutText(25, 47, user.callerAlarm ? "Y" : "N", kBar);
  EndRows(row, col);
}

bool SysopConsole::ToggleLocalDisplay() {
  DoorUser& user = dropFile_.user();
  if (user.localDisplay) {
    user.localDisplay = false;
    screen_.SetWindow(1, 25);
    screen_.SetAttribute(Attribute{7, 0, false});
    screen_.Clear(Attribute{7, 0, false});
    screen_.SetCursor(1, 1);
    screen_.SetCursorVisible(false);
    return false;
  }
  user.localDisplay = true;
  const std::string blanks(kScreenCols, ' ');
  screen_.PutText(24, 1, blanks, kBar);
  screen_.PutText(25, 1, blanks, kBar);
  screen_.SetAttribute(Attribute{7, 0, false});
  screen_.SetWindow(1, 23);
  screen_.SetCursor(1, 1);
  screen_.SetCursorVisible(true);
  return true;
}

// The caller may ask many times within one second. At 43230 the first call returns true and
// repeats return false; 43231 resets the memory to -1, so the same second can count again the next
// day. A mark is missed if no call falls within its second.
bool SysopConsole::StatusMarkDue(int32_t secondOfDay) {
  if (secondOfDay % kStatusInterval != 0) {
    statusMarkSecond_ = -1;
    return false;
  }
  if (statusMarkSecond_ == secondOfDay) return false;
  statusMarkSecond_ = secondOfDay;
  return true;
}

}  // namespace soe
