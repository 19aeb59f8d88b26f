#pragma once
// The local screen: an 80 x 25 grid of CP437 cells fed by an ANSI
// interpreter. A pure state machine of bytes in, cells out; drawing it on a
// real terminal is the console's job. Tests read it, and the caller-screen
// harness feeds the caller's bytes into one as a terminal would.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace soe {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// A PC text attribute: foreground 0-15, background 0-7, blink.
struct Attribute {
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  // bits 0-3 foreground, 4-6 background, bit 7 blink.
  uint8_t Byte() const {
    return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | (blink ? 128 : 0));
  }
  static Attribute FromByte(uint8_t b) {
    return {static_cast<uint8_t>(b & 15), static_cast<uint8_t>((b >> 4) & 7), (b & 128) != 0};
  }
  bool operator==(const Attribute&) const = default;
};

struct Cell {
  unsigned char ch = ' ';
  Attribute attr;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, kScreenRows * kScreenCols>;

class LocalScreen {
 public:
  LocalScreen();

  // Interprets bytes as an ANSI terminal would (CSI H f J K m A B C D s u,
  // CR LF BS FF BEL TAB, and CSI ? 25 h / l for the cursor); printable
  // bytes are CP437 characters. NUL is line padding and ignored; other
  // sequences are read and ignored.
  void Write(std::string_view bytes);

  // Prints `ch` at the cursor as its CP437 glyph, whatever its code (the
  // arrow of 27 included); a sequence begun is given up, as a terminal
  // gives one up at a character.
  void PutGlyph(unsigned char ch);
  // Direct operations of the console device. Rows and columns from 1.
  void SetCursor(int row, int col);
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }
  // Scrolling window for line ends: rows top..bottom.
  void SetWindow(int top, int bottom);
  int WindowBottom() const { return bottom_; }
  void SetAttribute(Attribute attr) { pen_ = attr; }
  Attribute CurrentAttribute() const { return pen_; }
  void Clear(Attribute attr);        // whole screen, cursor home
  void ClearWindow(Attribute attr);  // the window only
  // Writes text at (row, col) in `attr` without moving the cursor or
  // interpreting anything (the status line, banners).
  void PutText(int row, int col, std::string_view text, Attribute attr);
  void PutCell(int row, int col, Cell cell);

  const Cell& At(int row, int col) const;
  const ScreenCells& Cells() const { return cells_; }
  // Row as text, trailing blanks kept; for tests and tools.
  std::string RowText(int row) const;
  // Increments whenever a cell or the cursor changes; lets the renderer
  // skip a pass with nothing to draw.
  uint64_t Generation() const { return generation_; }

 private:
  void Print(unsigned char ch);
  // Print the printable bytes from `at` on; returns where they end.
  size_t PrintRun(std::string_view bytes, size_t at);
  // Takes the bytes of a sequence from `at` on, up to its end or the
  // end of `bytes`; returns where it stopped.
  size_t CollectCsiRun(std::string_view bytes, size_t at);
  void LineFeed();
  void ScrollUp();
  void ExecuteCsi(char final);
  void ExecutePrivateMode(char final);
  void SelectGraphicRendition();
  void ClearCells(int fromIndex, int toIndex);  // [from, to)
  int Param(size_t i, int fallback) const;
  size_t ParamCount() const;
  void ExecuteControl(unsigned char ch);
  void CollectEscapeByte(unsigned char ch);
  void CollectCsiByte(unsigned char ch);
  void CollectParamByte(char ch);
  void StartCsi();
  void StartParam(size_t index) {
    if (index >= kMaxParams) return;
    paramValues_[index] = 0;
    paramGiven_[index] = false;
  }
  void AbortSequence(unsigned char ch);
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  void MoveCursor(int row, int col);
  int CellIndex(int row, int col) const { return (row - 1) * kScreenCols + (col - 1); }

  ScreenCells cells_{};
  int row_ = 1, col_ = 1;
  int savedRow_ = 1, savedCol_ = 1;
  int top_ = 1, bottom_ = 25;
  bool cursorVisible_ = true;
  Attribute pen_{};
  enum class Parse { kGround, kEscape, kCsi } parse_ = Parse::kGround;
  // The parameter bytes of a CSI sequence (at most kMaxParamBytes kept),
  // and the numbers they spell, read as the bytes come so that a long
  // colour sequence is not read again for each of its numbers.
  static constexpr size_t kMaxParamBytes = 64;
  static constexpr size_t kMaxParams = 16;
  std::array<char, kMaxParamBytes> paramBytes_{};
  size_t paramLength_ = 0;
  size_t paramSeparators_ = 0;
  std::array<int, kMaxParams> paramValues_{};
  std::array<bool, kMaxParams> paramGiven_{};
  // A sequence with a private marker or an intermediate byte: read to its
  // end and ignored.
  bool csiIgnored_ = false;
  // The sequence began with "?" (a DEC private mode).
  bool csiPrivate_ = false;
  // The 80th column was just written: the next printable wraps first, so
  // filling the last cell of the window does not scroll it.
  bool wrapPending_ = false;
  uint64_t generation_ = 0;
};

}  // namespace soe
