#pragma once
// Drawing pieces the maintenance program's screens share: text at a place
// in a colour, blank rows, the title panel, and a line typed by the sysop.

#include <optional>
#include <string>
#include <string_view>

#include "maint/maint_output.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace soe {

inline constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kLightGrey = 7, kLightBlue = 9,
                     kLightCyan = 11, kLightRed = 12, kYellow = 14, kWhite = 15;

void PutAt(MaintOutput& output, int row, int col, int fg, int bg, std::string_view text);
// Columns `col` to 80 of `row` blank in black.
void BlankRow(MaintOutput& output, int row, int col = 1);

// Text from a shared file made safe to draw: control bytes (an ESC among
// them would steer the screen) become '?'; CP437 letters and graphics stay.
std::string Drawable(std::string_view text);

// The double-lined panel of rows 1 to 3 with `info` on its second row.
void DrawTitlePanel(MaintOutput& output, std::string_view info);

// The sysop types up to `maxLength` characters at (row, col): Enter gives
// them, Esc (or the console going away) nothing. Backspace takes one back.
std::optional<std::string> ReadTypedLine(MaintOutput& output, ConsoleTerminal& console,
                                         Clock& clock, int row, int col, size_t maxLength);

}  // namespace soe
