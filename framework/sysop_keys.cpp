// The sysop's keys at the local keyboard, and rows 24 and 25 kept up to
// date with the minutes the keys and the clock change. The rows and their
// switches are the SysopConsole's.

#include <cstdint>

#include "dropfiles/conversions.h"
#include "framework/door_session.h"
#include "platform/console.h"

namespace soe {
namespace {

constexpr int kTimeStep = 5;

// The sysop's adjustments saturate instead of wrapping: a key held down
// must never turn a time bonus into a penalty.
template <typename T>
T SaturatingAdd(T value, long long step) {
  return ClampTo<T>(static_cast<long long>(value) + step);
}

}  // namespace

void DoorSession::StatusLine() {
  UpdateTimeAccounts();
  sysop_.ShowStatusLine(output_.cursorRow(), output_.cursorCol());
}

void DoorSession::HelpLine() {
  if (!sysop_.helpLineShown()) {
    sysop_.ShowHelpLine(output_.cursorRow(), output_.cursorCol());
    return;
  }
  sysop_.ForgetHelpLine();
  if (user().localDisplay) StatusLine();
}

void DoorSession::ToggleLocalDisplay() {
  if (sysop_.ToggleLocalDisplay()) StatusLine();
}

void DoorSession::HandleSysopKey(int code) {
  switch (code) {
    case key::kUp:
      accounts_.SetSysopTimeAdjust(SaturatingAdd(accounts_.sysopTimeAdjust(), -kTimeStep));
      StatusLine();
      break;
    case key::kDown:
      accounts_.SetSysopTimeAdjust(SaturatingAdd(accounts_.sysopTimeAdjust(), kTimeStep));
      StatusLine();
      break;
    case key::kRight:
      user().securityLevel = SaturatingAdd(user().securityLevel, 1);
      StatusLine();
      break;
    case key::kLeft:
      user().securityLevel = SaturatingAdd(user().securityLevel, -1);
      StatusLine();
      break;
    case key::kHome:
      HelpLine();
      break;
    case key::kF3:
      ToggleAndShowHelp(user().printerOn);
      break;
    case key::kF4:
      ToggleAndShowHelp(user().pageBell);
      break;
    case key::kF7:
      ToggleAndShowHelp(user().callerAlarm);
      break;
    case key::kF5:
      RunShell();
      break;
    case key::kF8:
      StartShutdown(CallEnd::kSysopEnded);
      break;
    case key::kF9:
      ToggleLocalDisplay();
      break;
    case key::kF10:
      if (!sysop_.chatActive()) RunChat();
      break;
    case key::kAltX:
      ToggleSysopFlag("X");
      break;
    case key::kAltN:
      ToggleSysopFlag("N");
      break;
    default:
      break;
  }
}

void DoorSession::ToggleAndShowHelp(bool& flag) {
  flag = !flag;
  sysop_.ForgetHelpLine();
  HelpLine();
}

void DoorSession::ToggleSysopFlag(std::string_view letter) {
  // Only the PCBoard formats carry the sysop flag back to the BBS.
  if (!dropfile::IsPcboardFamily(user().dropFileType)) return;
  user().sysopFlagText = user().sysopFlagText == letter ? " " : std::string(letter);
  if (user().localDisplay) StatusLine();
}

}  // namespace soe
