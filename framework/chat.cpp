// The sysop's chat with the caller (F10).

#include <cmath>

#include "framework/door_session.h"

namespace soe {

void DoorSession::RunChat() {
  const bool savedDisplay = user().localDisplay;
  // Copied before the display is forced on, so that a display switched
  // off copies the caller's screen instead of the blank local one.
  ScreenCells saved;
  SaveScreen(saved, 0, 1);
  user().localDisplay = true;  // a chat is always shown at the console
  const int16_t savedRow = output_.cursorRow(), savedCol = output_.cursorCol();
  const std::string savedResult = input_.answer();

  ClearScreen(0);
  Print("Sysop CHAT active at " + clock().Now().HoursMinutes(),
        At{output_.cursorRow(), output_.cursorCol()}, Pen{15},
        Style{.colourCodes = false, .lineEnd = true});
  // The minute marks the chat passes, as the wall clock shows them, are
  // counted on the monotonic clock: a clock set back or a daylight-saving
  // change during a chat neither gives nor takes minutes.
  const double intoStartMinute = std::fmod(clock().Now().SecondsOfDay(), 60.0);
  const double startMonotonic = MonotonicNow();
  sysop_.SetChatActive(true);
  output_.MoveCursorTo(3, 1);

  // A call that ends makes DoorInput return at once, without ever seeing
  // the sysop's ESC: the chat ends then as well.
  while (input_.answer() != "\x1b" && !CallEnded()) {
    output_.screen().SetCursor(output_.cursorRow(), output_.cursorCol());
    DoorInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
  }
  // The sysop's F8 or a time-out ends the call from inside the chat: what
  // follows is the farewell, not the chat's closing lines.
  if (CallEnded() && callEnd() != CallEnd::kCallerGone) {
    sysop_.SetChatActive(false);
    input_.SetAnswer(savedResult);
    return;
  }

  input_.SetAnswer({});
  NewLine(2);
  Print("Sysop CHAT ended at " + clock().Now().HoursMinutes(),
        At{output_.cursorRow(), output_.cursorCol()}, Pen{15},
        Style{.colourCodes = false, .lineEnd = true});
  const double length = std::floor((intoStartMinute + MonotonicNow() - startMonotonic) / 60);
  accounts_.SetSysopTimeAdjust(
      static_cast<int16_t>(accounts_.sysopTimeAdjust() - static_cast<int>(length)));
  StatusLine();

  sysop_.SetChatActive(false);
  user().localDisplay = savedDisplay;
  if (!user().localDisplay) {
    output_.screen().SetWindow(1, 25);
    output_.screen().SetAttribute(Attribute{7, 0, false});
    output_.screen().Clear(Attribute{7, 0, false});
  }
  WaitEnter();
  RestoreScreen(saved);
  ReturnToSavedCursor(savedRow, savedCol);
  input_.SetAnswer(savedResult);
}

void DoorSession::ReturnToSavedCursor(int16_t row, int16_t col) {
  output_.MoveCursorTo(row, col);
  Print("", At{output_.cursorRow(), output_.cursorCol()}, Pen{15}, Style{.colourCodes = false});
}

}  // namespace soe
