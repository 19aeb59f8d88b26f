#include "platform/screen_renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace soe {

namespace {

// PC colour order (black blue green cyan red magenta brown white) to the
// ANSI one (black red green yellow blue magenta cyan white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

void AppendCursorPosition(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

// The changed cells, with the terminal's cursor and colour followed along
// so that a position or a colour is sent only when it differs.
class CellPainter {
 public:
  CellPainter(std::string& out, std::optional<Attribute> pen) : out_(out), pen_(pen) {}

  void Paint(int row, int col, const Cell& cell) {
    if (row != row_ || col != col_) AppendCursorPosition(out_, row, col);
    if (!pen_ || !(*pen_ == cell.attr)) {
      out_ += SgrForAttribute(cell.attr);
      pen_ = cell.attr;
    }
    AppendUtf8ForCp437(out_, cell.ch);
    row_ = row;
    // After the last column the terminal's cursor waits to wrap; the next
    // cell is placed explicitly.
    col_ = col < kScreenCols ? col + 1 : 0;
  }

  Attribute Pen() const { return pen_.value_or(Attribute{}); }

 private:
  std::string& out_;
  std::optional<Attribute> pen_;
  int row_ = 0, col_ = 0;
};

}  // namespace

std::string SgrForAttribute(Attribute attr) {
  const int fg = attr.fg & 15;
  std::string sgr = "\x1b[0;";
  sgr += std::to_string((fg < 8 ? 30 : 90) + kPcToAnsi[fg & 7]);
  sgr += ';';
  sgr += std::to_string(40 + kPcToAnsi[attr.bg & 7]);
  if (attr.blink) sgr += ";5";
  sgr += 'm';
  return sgr;
}

void ScreenRenderer::ForgetRow(int row) {
  if (!last_ || row < 1 || row > kScreenRows) return;
  // No cell of the screen has this colour, so every one differs.
  const Cell unknown{0, Attribute{0xFF, 0xFF, false}};
  for (int col = 0; col < kScreenCols; ++col) last_->cells[(row - 1) * kScreenCols + col] = unknown;
}

std::string ScreenRenderer::Render(const LocalScreen& screen, int rows, int cols) {
  rows = std::clamp(rows, 1, kScreenRows);
  cols = std::clamp(cols, 1, kScreenCols);
  const ScreenCells& cells = screen.Cells();
  std::string cellBytes;
  CellPainter painter(cellBytes, last_ ? std::optional<Attribute>(last_->pen) : std::nullopt);
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
    const int cellRow = i / kScreenCols + 1, cellCol = i % kScreenCols + 1;
    if (cellRow > rows || cellCol > cols) continue;
    if (last_ && last_->cells[i] == cells[i]) continue;
    painter.Paint(cellRow, cellCol, cells[i]);
  }

  const bool cellsDrawn = !cellBytes.empty();
  const int row = std::min(screen.CursorRow(), rows), col = std::min(screen.CursorCol(), cols);
  const bool visible = screen.CursorVisible();
  const bool moved = !last_ || last_->cursorRow != row || last_->cursorCol != col;
  const bool visibilityChanged = !last_ || last_->cursorVisible != visible;

  std::string out;
  // The cursor is hidden while cells are drawn so that it does not flicker
  // across the screen.
  const bool wasShown = last_ && last_->cursorVisible;
  if (cellsDrawn && (wasShown || !last_)) out += kHideCursor;
  // A terminal larger than 80 x 25 keeps nothing old beside the screen.
  if (!last_) out += "\x1b[0m\x1b[2J";
  out += cellBytes;
  if (visible) {
    if (cellsDrawn || moved) AppendCursorPosition(out, row, col);
    if (cellsDrawn || visibilityChanged) out += kShowCursor;
  } else if (!cellsDrawn && visibilityChanged) {
    out += kHideCursor;
  }

  last_ = DrawnFrame{cells, row, col, visible, painter.Pen()};
  // A hidden cursor is left wherever the last cell put it: its position is
  // unknown until it is placed again.
  if (!visible && cellsDrawn) last_->cursorRow = 0;
  return out;
}

}  // namespace soe
