#include "platform/local_screen.h"

#include <algorithm>
#include <array>

namespace soe {

namespace {

constexpr unsigned char kNul = 0;
constexpr unsigned char kBell = 7;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kReturn = 13;
constexpr unsigned char kEscape = 27;

// Whatever arrives from outside is clamped: a few parameters of a few
// digits are all any sequence here needs.
constexpr int kMaxParamValue = 9999;

constexpr int kTabWidth = 8;

// ANSI colour order (black red green yellow blue magenta cyan white) to
// the PC's (black blue green cyan red magenta brown white).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// NUL BEL BS TAB LF FF CR ESC: the bytes the screen acts on rather than
// shows.
constexpr std::array<bool, 256> kControls = [] {
  std::array<bool, 256> controls{};
  for (unsigned char ch : {kNul, kBell, kBackspace, kTab, kLineFeed, kFormFeed, kReturn, kEscape})
    controls[ch] = true;
  return controls;
}();

bool IsControl(unsigned char ch) { return kControls[ch]; }

int ClampRow(int row) { return std::clamp(row, 1, kScreenRows); }
int ClampCol(int col) { return std::clamp(col, 1, kScreenCols); }

}  // namespace

LocalScreen::LocalScreen() { Clear(Attribute{}); }

void LocalScreen::Write(std::string_view bytes) {
  // Text and the parameters of sequences come in runs: each run is taken
  // whole, not byte by byte through the state machine.
  size_t at = 0;
  while (at < bytes.size()) {
    const auto ch = static_cast<unsigned char>(bytes[at]);
    switch (parse_) {
      case Parse::kGround:
        if (ch == kEscape && at + 1 < bytes.size() && bytes[at + 1] == '[') {
          // The common sequence, begun and read on in one step.
          StartCsi();
          at = CollectCsiRun(bytes, at + 2);
        } else if (IsControl(ch)) {
          ExecuteControl(ch);
          ++at;
        } else {
          at = PrintRun(bytes, at);
        }
        break;
      case Parse::kEscape:
        CollectEscapeByte(ch);
        ++at;
        break;
      case Parse::kCsi:
        at = CollectCsiRun(bytes, at);
        break;
    }
  }
}

size_t LocalScreen::PrintRun(std::string_view bytes, size_t at) {
  size_t end = at;
  while (end < bytes.size() && !IsControl(static_cast<unsigned char>(bytes[end]))) ++end;
  // Row by row: a wrap pending from the 80th column comes first, as for
  // a single character.
  while (at < end) {
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 1;
      LineFeed();
    }
    const size_t take = std::min(end - at, static_cast<size_t>(kScreenCols - col_ + 1));
    Cell* cell = &cells_[static_cast<size_t>(CellIndex(row_, col_))];
    const Attribute pen = pen_;
    const char* text = bytes.data() + at;
    for (size_t i = 0; i < take; ++i) cell[i] = Cell{static_cast<unsigned char>(text[i]), pen};
    col_ += static_cast<int>(take);
    if (col_ > kScreenCols) {
      col_ = kScreenCols;
      wrapPending_ = true;
    }
    at += take;
  }
  ++generation_;
  return end;
}

size_t LocalScreen::CollectCsiRun(std::string_view bytes, size_t at) {
  // The parameters, the common bytes, are read with the counts held
  // locally; any other byte goes through CollectCsiByte.
  size_t length = paramLength_;
  size_t separators = paramSeparators_;
  for (; at < bytes.size(); ++at) {
    const char ch = bytes[at];
    const bool digit = ch >= '0' && ch <= '9';
    if (!digit && ch != ';') break;
    if (length == kMaxParamBytes) continue;
    paramBytes_[length++] = ch;
    if (!digit) {
      StartParam(++separators);
    } else if (separators < kMaxParams) {
      int& value = paramValues_[separators];
      value = std::min(kMaxParamValue, value * 10 + (ch - '0'));
      paramGiven_[separators] = true;
    }
  }
  paramLength_ = length;
  paramSeparators_ = separators;
  if (at == bytes.size()) return at;
  CollectCsiByte(static_cast<unsigned char>(bytes[at]));
  return at + 1;
}

void LocalScreen::CollectEscapeByte(unsigned char ch) {
  if (ch == '[') {
    StartCsi();
  } else if (ch >= 0x20 && ch <= 0x2F) {
    // An intermediate byte (ESC ( B): the sequence goes on to its final.
  } else if (ch >= 0x30 && ch <= 0x7E) {
    // Other escapes mean nothing to this console and are dropped whole.
    parse_ = Parse::kGround;
  } else {
    AbortSequence(ch);
  }
}

void LocalScreen::StartCsi() {
  parse_ = Parse::kCsi;
  paramLength_ = 0;
  paramSeparators_ = 0;
  // Each parameter is cleared as its separator comes: Param reads none
  // beyond the separators counted.
  paramValues_[0] = 0;
  paramGiven_[0] = false;
  csiIgnored_ = false;
  csiPrivate_ = false;
}

void LocalScreen::AbortSequence(unsigned char ch) {
  // A byte that cannot belong to a sequence ends it unfinished and is
  // taken as it would be outside one, so no text is swallowed.
  parse_ = Parse::kGround;
  if (IsControl(ch)) {
    ExecuteControl(ch);
  } else {
    Print(ch);
  }
}

void LocalScreen::CollectCsiByte(unsigned char ch) {
  if (ch >= '0' && ch <= ';' && ch != ':') {
    CollectParamByte(static_cast<char>(ch));
  } else if (ch == '?' && paramLength_ == 0 && !csiPrivate_ && !csiIgnored_) {
    csiPrivate_ = true;
  } else if ((ch >= '<' && ch <= '?') || ch == ':' || (ch >= 0x20 && ch <= 0x2F)) {
    csiIgnored_ = true;
  } else if (ch >= 0x40 && ch <= 0x7E) {
    parse_ = Parse::kGround;
    if (csiIgnored_) return;
    if (csiPrivate_) {
      ExecutePrivateMode(static_cast<char>(ch));
    } else {
      ExecuteCsi(static_cast<char>(ch));
    }
  } else {
    AbortSequence(ch);
  }
}

void LocalScreen::CollectParamByte(char ch) {
  if (paramLength_ == kMaxParamBytes) return;
  paramBytes_[paramLength_++] = ch;
  if (ch == ';') {
    StartParam(++paramSeparators_);
    return;
  }
  if (paramSeparators_ >= kMaxParams) return;
  int& value = paramValues_[paramSeparators_];
  value = std::min(kMaxParamValue, value * 10 + (ch - '0'));
  paramGiven_[paramSeparators_] = true;
}

void LocalScreen::ExecuteControl(unsigned char ch) {
  switch (ch) {
    case kReturn:
      wrapPending_ = false;
      col_ = 1;
      break;
    case kLineFeed:
      wrapPending_ = false;
      LineFeed();
      break;
    case kBackspace:
      wrapPending_ = false;
      col_ = std::max(1, col_ - 1);
      break;
    case kTab:
      wrapPending_ = false;
      col_ = std::min(kScreenCols, ((col_ - 1) / kTabWidth + 1) * kTabWidth + 1);
      break;
    case kFormFeed:
      EraseInDisplay(2);
      break;
    case kEscape:
      parse_ = Parse::kEscape;
      return;
    default:  // NUL, BEL
      return;
  }
  ++generation_;
}

void LocalScreen::Print(unsigned char ch) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 1;
    LineFeed();
  }
  cells_[CellIndex(row_, col_)] = Cell{ch, pen_};
  if (col_ == kScreenCols) {
    wrapPending_ = true;
  } else {
    ++col_;
  }
  ++generation_;
}

void LocalScreen::LineFeed() {
  if (row_ == bottom_) {
    ScrollUp();
  } else if (row_ < kScreenRows) {
    ++row_;
  }
}

void LocalScreen::ScrollUp() {
  const auto first = cells_.begin() + CellIndex(top_, 1);
  const auto last = cells_.begin() + CellIndex(bottom_ + 1, 1);
  std::move(first + kScreenCols, last, first);
  ClearCells(CellIndex(bottom_, 1), CellIndex(bottom_ + 1, 1));
}

void LocalScreen::ExecuteCsi(char final) {
  switch (final) {
    case 'H':  // CUP - cursor position
    case 'f':  // HVP - horizontal and vertical position
      MoveCursor(Param(0, 1), Param(1, 1));
      break;
    case 'A':  // CUU - cursor up
      MoveCursor(row_ - std::max(1, Param(0, 1)), col_);
      break;
    case 'B':  // CUD - cursor down
      MoveCursor(row_ + std::max(1, Param(0, 1)), col_);
      break;
    case 'C':  // CUF - cursor forward
      MoveCursor(row_, col_ + std::max(1, Param(0, 1)));
      break;
    case 'D':  // CUB - cursor back
      MoveCursor(row_, col_ - std::max(1, Param(0, 1)));
      break;
    case 'J':  // ED - erase in display
      EraseInDisplay(Param(0, 0));
      break;
    case 'K':  // EL - erase in line
      EraseInLine(Param(0, 0));
      break;
    case 'm':  // SGR - select graphic rendition
      SelectGraphicRendition();
      break;
    case 's':  // SCOSC - save cursor position
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':  // SCORC - restore cursor position
      MoveCursor(savedRow_, savedCol_);
      break;
    default:
      break;
  }
}

void LocalScreen::ExecutePrivateMode(char final) {
  // DECTCEM - show or hide the cursor; other modes mean nothing here.
  if ((final == 'h' || final == 'l') &&
      std::string_view(paramBytes_.data(), paramLength_) == "25") {
    cursorVisible_ = final == 'h';
    ++generation_;
  }
}

void LocalScreen::PutGlyph(unsigned char ch) {
  parse_ = Parse::kGround;
  Print(ch);
}

void LocalScreen::MoveCursor(int row, int col) {
  wrapPending_ = false;
  row_ = ClampRow(row);
  col_ = ClampCol(col);
  ++generation_;
}

void LocalScreen::EraseInDisplay(int mode) {
  const int cursor = CellIndex(row_, col_);
  switch (mode) {
    case 0:
      ClearCells(cursor, kScreenRows * kScreenCols);
      break;
    case 1:
      ClearCells(0, cursor + 1);
      break;
    case 2:
      // As on the PC's ANSI console: the whole screen, and the cursor home.
      ClearCells(0, kScreenRows * kScreenCols);
      MoveCursor(1, 1);
      break;
    default:
      break;
  }
}

void LocalScreen::EraseInLine(int mode) {
  const int lineStart = CellIndex(row_, 1);
  const int cursor = CellIndex(row_, col_);
  switch (mode) {
    case 0:
      ClearCells(cursor, lineStart + kScreenCols);
      break;
    case 1:
      ClearCells(lineStart, cursor + 1);
      break;
    case 2:
      ClearCells(lineStart, lineStart + kScreenCols);
      break;
    default:
      break;
  }
}

void LocalScreen::SelectGraphicRendition() {
  // Bold is the intensity bit of the foreground, as on the PC: a colour
  // chosen after it stays bright, and one set directly keeps its own.
  const size_t count = std::max<size_t>(1, ParamCount());
  for (size_t i = 0; i < count; ++i) {
    const int p = Param(i, 0);
    const uint8_t bright = pen_.fg & 8;
    if (p == 0) {
      pen_ = Attribute{};
    } else if (p == 1) {
      pen_.fg |= 8;
    } else if (p == 22) {
      pen_.fg &= 7;
    } else if (p == 5) {
      pen_.blink = true;
    } else if (p == 25) {
      pen_.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = static_cast<uint8_t>(bright | kAnsiToPc[p - 30]);
    } else if (p >= 90 && p <= 97) {  // the bright colours without bold
      pen_.fg = static_cast<uint8_t>(8 | kAnsiToPc[p - 90]);
    } else if (p == 39) {
      pen_.fg = static_cast<uint8_t>(bright | 7);
    } else if (p >= 40 && p <= 47) {
      pen_.bg = kAnsiToPc[p - 40];
    } else if (p == 49) {
      pen_.bg = 0;
    }
  }
}

size_t LocalScreen::ParamCount() const {
  if (paramLength_ == 0) return 0;
  return std::min(paramSeparators_ + 1, kMaxParams);
}

int LocalScreen::Param(size_t i, int fallback) const {
  if (i >= kMaxParams || i > paramSeparators_ || !paramGiven_[i]) return fallback;
  return paramValues_[i];
}

void LocalScreen::ClearCells(int fromIndex, int toIndex) {
  const Cell blank{' ', Attribute{pen_.fg, pen_.bg, false}};
  std::fill(cells_.begin() + fromIndex, cells_.begin() + toIndex, blank);
  ++generation_;
}

void LocalScreen::SetCursor(int row, int col) { MoveCursor(row, col); }

void LocalScreen::SetWindow(int top, int bottom) {
  top = ClampRow(top);
  bottom = ClampRow(bottom);
  if (top >= bottom) return;
  top_ = top;
  bottom_ = bottom;
}

void LocalScreen::Clear(Attribute attr) {
  cells_.fill(Cell{' ', attr});
  MoveCursor(1, 1);
}

void LocalScreen::ClearWindow(Attribute attr) {
  std::fill(cells_.begin() + CellIndex(top_, 1), cells_.begin() + CellIndex(bottom_ + 1, 1),
            Cell{' ', attr});
  MoveCursor(top_, 1);
}

void LocalScreen::PutText(int row, int col, std::string_view text, Attribute attr) {
  if (row < 1 || row > kScreenRows || col < 1) return;
  for (char c : text) {
    if (col > kScreenCols) break;
    cells_[CellIndex(row, col++)] = Cell{static_cast<unsigned char>(c), attr};
  }
  ++generation_;
}

void LocalScreen::PutCell(int row, int col, Cell cell) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  cells_[CellIndex(row, col)] = cell;
  ++generation_;
}

const Cell& LocalScreen::At(int row, int col) const {
  return cells_[CellIndex(ClampRow(row), ClampCol(col))];
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  text.reserve(kScreenCols);
  const int first = CellIndex(ClampRow(row), 1);
  for (int i = first; i < first + kScreenCols; ++i) text.push_back(static_cast<char>(cells_[i].ch));
  return text;
}

}  // namespace soe
