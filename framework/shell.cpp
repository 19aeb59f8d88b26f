// The sysop's shell (F5), run on the console terminal while the caller
// waits.

#include "framework/door_session.h"

namespace soe {

void DoorSession::RunShell() {
  // Without a console there is no local keyboard to type into a shell.
  if (!console().Attached()) return;
  ScreenCells saved;
  SaveScreen(saved, 0, 1);
  const int16_t savedRow = output_.cursorRow(), savedCol = output_.cursorCol();
  const std::string savedResult = input_.answer();

  NewLine(1);
  Print("Sysop has exited to DOS ...", At{}, Pen{12}, Style{.colourCodes = false, .lineEnd = true});
  NewLine(1);

  output_.screen().SetWindow(1, 25);
  output_.screen().Clear(Attribute{});
  PresentLocal();
  console().RunShell();
  output_.screen().Clear(Attribute{});

  // The time in the shell is the sysop's, not the caller's idleness.
  supervisor_.MarkActivity();

  ClearScreen(0);
  NewLine(2);
  Print("I'm back. Thanks for waiting!", At::Centred(0), Pen{11},
        Style{.colourCodes = false, .lineEnd = true});
  WaitEnter();
  RestoreScreen(saved);
  ReturnToSavedCursor(savedRow, savedCol);
  input_.SetAnswer(savedResult);
}

}  // namespace soe
