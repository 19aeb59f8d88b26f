/*
 * Clears the full screen in the current colours and masks colours to 16 foregrounds and 8
 * backgrounds.
 */
#include "maint/maint_output.h"

namespace soe {

void ScreenOutput::ClearScreen() {
  screen_.SetWindow(1, kScreenRows);
  screen_.Clear(screen_.CurrentAttribute());
}

void ScreenOutput::SetColour(int fg, int bg) {
  screen_.SetAttribute(
      Attribute{static_cast<uint8_t>(fg & 15), static_cast<uint8_t>(bg & 7), false});
}

}  // namespace soe
