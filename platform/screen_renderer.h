#pragma once
// Draws the local screen on a real terminal by difference: given what the
// terminal shows now, one string of bytes that redraws only the cells that
// changed (UTF-8 from CP437, a colour only when it changes) and then places
// and shows or hides the cursor. Pure: it writes nothing itself.

#include <optional>
#include <string>

#include "platform/local_screen.h"

namespace soe {

// What the terminal shows after a frame.
struct DrawnFrame {
  ScreenCells cells{};
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = true;
  Attribute pen{};  // the colour the terminal was last set to
};

class ScreenRenderer {
 public:
  // The bytes that bring the terminal from the last frame to `screen`
  // (everything when there was none); empty when nothing changed. On a
  // terminal of fewer than 25 rows or 80 columns only the cells that fit
  // in `rows` x `cols` are drawn (Forget when that size changes).
  std::string Render(const LocalScreen& screen, int rows = kScreenRows, int cols = kScreenCols);
  // The terminal's contents are unknown (another program used it): the
  // next frame draws everything.
  void Forget() { last_.reset(); }
  // Row `row` was written over: the next frame draws it whole.
  void ForgetRow(int row);

 private:
  std::optional<DrawnFrame> last_;
};

// PC colours as SGR: foreground 0-7 as 30-37, 8-15 as 90-97, background
// 40-47, blink 5; always from a reset so nothing of an earlier colour stays.
std::string SgrForAttribute(Attribute attr);

}  // namespace soe
