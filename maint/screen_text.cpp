/*
 * Draws text at fixed places on the maintenance screen and reads a typed line back from the sysop.
 * Everything drawn goes through PutAt, which sets colour and position before printing, so no
 * drawing depends on what an earlier one left behind. The line reader redraws its whole field
 * before each wait for a key.
 */
#include "maint/screen_text.h"

#include "maint/console_keys.h"

namespace soe {

namespace {

// CP437 box characters of the panel.
constexpr char kDoubleTopLeft = '\xd5';      // ╒
constexpr char kDoubleTopRight = '\xb8';     // ╕
constexpr char kDoubleBottomLeft = '\xd4';   // ╘
constexpr char kDoubleBottomRight = '\xbe';  // ╛
constexpr char kDoubleHorizontal = '\xcd';   // ═
constexpr char kVertical = '\xb3';           // │

std::string Run(char ch, int count) { return std::string(static_cast<size_t>(count), ch); }

}  // namespace

void PutAt(MaintOutput& output, int row, int col, int fg, int bg, std::string_view text) {
  output.SetColour(fg, bg);
  output.MoveTo(row, col);
  output.Print(text);
}

void BlankRow(MaintOutput& output, int row, int col) {
  // Column 80 still gets one blank. Beyond it the count could go negative and turn into a huge
  // string length.
  if (col <= kScreenCols)
    PutAt(output, row, col, kBlack, kBlack, std::string(kScreenCols - col + 1, ' '));
}

std::string Drawable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, a CP437 byte from 0x80 up would compare as below 0x20 and be lost.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return out;
}

void DrawTitlePanel(MaintOutput& output, std::string_view info) {
  // The corner takes column 16 and the 46 lines columns 17 to 62, which leaves column 63 for the
  // right edge.
  PutAt(output, 1, 16, kLightBlue, kBlue, kDoubleTopLeft + Run(kDoubleHorizontal, 46));
  PutAt(output, 2, 16, kLightBlue, kBlue, std::string(1, kVertical));
  PutAt(output, 3, 16, kLightBlue, kBlue, std::string{kDoubleBottomLeft, kDoubleHorizontal});
  // The right and bottom edges in black give the panel its shadow.
  PutAt(output, 1, 63, kBlack, kBlue, std::string(1, kDoubleTopRight));
  // The 46 blanks fill the inside of the panel, so this has to come before the info text, which
  // they would wipe out.
  PutAt(output, 2, 17, kBlack, kBlue, Run(' ', 46) + kVertical);
  PutAt(output, 3, 17, kBlack, kBlue, Run(kDoubleHorizontal, 46) + kDoubleBottomRight);
  PutAt(output, 2, 22, kLightCyan, kBlue, info);
}

std::optional<std::string> ReadTypedLine(MaintOutput& output, ConsoleTerminal& console,
                                         Clock& clock, int row, int col, size_t maxLength) {
  std::string typed;
  for (;;) {
    // The padding wipes a character just taken back. Its length cannot wrap below zero, because
    // typing stops at `maxLength`.
    PutAt(output, row, col, kYellow, kBlue, typed + std::string(maxLength - typed.size(), ' '));
    output.MoveTo(row, col + static_cast<int>(typed.size()));
    output.Show();
    const int key = WaitForKey(console, clock);
    if (key == 0 || key == key::kEscape) return std::nullopt;
    if (key == key::kEnter) return typed;
    // Many terminals send 127 (DEL) for the backspace key.
    if (key == key::kBackspace || key == 127) {
      if (!typed.empty()) typed.pop_back();
    } else if (key >= 0x20 && key < 0x7f && typed.size() < maxLength) {
      typed += static_cast<char>(key);
    }
  }
}

}  // namespace soe
