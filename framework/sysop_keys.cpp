// The sysop's keys at the local keyboard.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "framework/door_session.h"
#include "platform/console.h"

namespace soe {
namespace {

constexpr int kTimeStep = 5;

// The sysop's adjustments saturate instead of wrapping: a key held down
// must never turn a time bonus into a penalty.
int16_t Saturated16(long value) {
  return static_cast<int16_t>(std::clamp<long>(value, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

int32_t Saturated32(long long value) {
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void Toggle(int16_t& flag) { flag = flag != 0 ? 0 : -1; }

}  // namespace

void DoorSession::HandleSysopKey(int code) {
  switch (code) {
    case key::kUp:
      sysopTimeAdjust = Saturated16(static_cast<long>(sysopTimeAdjust) - kTimeStep);
      StatusLine();
      break;
    case key::kDown:
      sysopTimeAdjust = Saturated16(static_cast<long>(sysopTimeAdjust) + kTimeStep);
      StatusLine();
      break;
    case key::kRight:
      user.securityLevel = Saturated32(static_cast<long long>(user.securityLevel) + 1);
      StatusLine();
      break;
    case key::kLeft:
      user.securityLevel = Saturated32(static_cast<long long>(user.securityLevel) - 1);
      StatusLine();
      break;
    case key::kHome:
      HelpLine();
      break;
    case key::kF3:
      ToggleAndShowHelp(user.printerOn);
      break;
    case key::kF4:
      ToggleAndShowHelp(user.pageBell);
      break;
    case key::kF7:
      ToggleAndShowHelp(user.callerAlarm);
      break;
    case key::kF5:
      RunShell();
      break;
    case key::kF8:
      DoorExit("Y");
    case key::kF9:
      ToggleLocalDisplay();
      break;
    case key::kF10:
      if (chatActive == 0) RunChat();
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

void DoorSession::ToggleAndShowHelp(int16_t& flag) {
  Toggle(flag);
  helpLineShown = 0;
  HelpLine();
}

void DoorSession::ToggleSysopFlag(std::string_view letter) {
  // Only the PCBoard formats carry the sysop flag back to the BBS.
  if (user.dropFileType != dropfile::kPcboardSys && user.dropFileType != dropfile::kUsersSys)
    return;
  user.sysopFlagText = user.sysopFlagText == letter ? " " : std::string(letter);
  if (user.localDisplay == -1) StatusLine();
}

}  // namespace soe
