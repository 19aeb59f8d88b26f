// A copy of the local screen taken before a chat or shell, and the caller's
// screen repainted from it afterwards.

#include <string>

#include "framework/door_session.h"

namespace soe {

void DoorSession::SaveScreen(ScreenCells& buffer, int page, int plainCopy) const {
  // One screen, read from the grid; the page and retrace choices of the
  // old adapters have nothing to choose from here.
  (void)page;
  (void)plainCopy;
  // With the local display off the local screen is blank; the caller's
  // screen is what must come back.
  const bool callerCopy = !user().localDisplay && !user().localMode && output_.link() != nullptr;
  buffer = callerCopy ? output_.callerScreen().Cells() : output_.screen().Cells();
}

void DoorSession::RestoreScreen(const ScreenCells& buffer) {
  ClearScreen(0);
  constexpr int kTextRows = 23;
  Attribute previous = buffer[0].attr;
  std::string run;
  auto print = [this](const std::string& text, Attribute attr, int newline) {
    Print(text, At{}, Pen{attr.fg, attr.bg, attr.blink},
          Style{.colourCodes = false, .lineEnd = newline != 0});
  };
  for (int row = 1; row <= kTextRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = buffer[static_cast<size_t>((row - 1) * kScreenCols + (col - 1))];
      if (cell.attr == previous) {
        run += static_cast<char>(cell.ch);
        continue;
      }
      if (!run.empty()) print(run, previous, 0);
      print(std::string(1, static_cast<char>(cell.ch)), cell.attr, 0);
      run.clear();
      previous = cell.attr;
    }
    print(run, previous, row < kTextRows ? 1 : 0);
    run.clear();
  }
}

}  // namespace soe
