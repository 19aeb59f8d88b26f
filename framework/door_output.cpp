// Text output: colour codes to ANSI sequences, the caller's cursor placed
// before every piece of text, and the same bytes mirrored on the local
// screen.

#include "framework/door_output.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/door.h"
#include "platform/ascii.h"

namespace soe {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kTextRows = 23;
constexpr Attribute kLocalText{15, 0, false};

std::string_view ForegroundPart(int fg) {
  static constexpr std::string_view kParts[] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;",
                                                "[0;35;", "[0;33;", "[0;37;", "[1;30;", "[1;34;",
                                                "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;"};
  return fg >= 0 && fg <= 14 ? kParts[fg] : "[1;37;";
}

std::string_view BackgroundPart(int bg) {
  static constexpr std::string_view kParts[] = {"40m", "44m", "42m", "46m",
                                                "41m", "45m", "43m", "47m"};
  return bg >= 1 && bg <= 7 ? kParts[bg] : "40m";
}

// The colour a code character selects, or nothing for other characters.
constexpr std::optional<int> CodeColour(char c) {
  switch (c) {
    case '~':
      return 9;
    case '`':
      return 10;
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    default:
      return std::nullopt;
  }
}

// Blinking is the attribute digit turned to 5; a bright colour keeps its
// intensity by sending the sequence twice, the second copy blinking.
std::string BlinkingSequence(std::string sequence, int fg) {
  constexpr size_t kAttributeDigit = 2;
  if (fg >= 0 && fg <= 7) {
    sequence[kAttributeDigit] = '5';
    return sequence;
  }
  if (fg > 7) {
    std::string second = sequence;
    second[kAttributeDigit] = '5';
    return sequence + second;
  }
  return sequence;
}

// Text being coloured: the bytes and, for each, whether it is shown (a
// character of the text) or part of an escape sequence. What is shown is
// the plain form, so the cursor bookkeeping always matches the screen.
class MarkedText {
 public:
  void AppendSequence(std::string_view seq) { Append(seq, false); }
  void AppendText(std::string_view text) { Append(text, true); }
  void AppendRange(const MarkedText& from, size_t begin, size_t end) {
    bytes_.append(from.bytes_, begin, end - begin);
    shown_.insert(shown_.end(), from.shown_.begin() + static_cast<long>(begin),
                  from.shown_.begin() + static_cast<long>(end));
  }
  size_t size() const { return bytes_.size(); }
  // The shown character at `i`, or 0 for a byte of a sequence.
  char ShownAt(size_t i) const { return shown_[i] ? bytes_[i] : '\0'; }
  const std::string& Bytes() const { return bytes_; }
  std::string Plain() const {
    std::string plain;
    for (size_t i = 0; i < bytes_.size(); ++i)
      if (shown_[i]) plain.push_back(bytes_[i]);
    return plain;
  }

 private:
  void Append(std::string_view s, bool shown) {
    bytes_.append(s);
    shown_.insert(shown_.end(), s.size(), shown);
  }
  std::string bytes_;
  std::vector<bool> shown_;
};

struct CodePair {
  size_t open;
  size_t close;
};

// The first code character from `from` on whose partner comes later.
std::optional<CodePair> FindCodePair(const MarkedText& text, size_t from) {
  for (size_t open = from; open < text.size(); ++open) {
    const char c = text.ShownAt(open);
    if (!CodeColour(c)) continue;
    for (size_t close = open + 1; close < text.size(); ++close)
      if (text.ShownAt(close) == c) return CodePair{open, close};
  }
  return std::nullopt;
}

// What stands before an opening code character: "*" for the dark colour,
// "%" for blinking, or both in either order.
struct CodePrefix {
  size_t length = 0;
  bool dark = false;
  bool blink = false;
};

CodePrefix PrefixBefore(const MarkedText& text, size_t open) {
  const char before1 = open >= 1 ? text.ShownAt(open - 1) : '\0';
  const char before2 = open >= 2 ? text.ShownAt(open - 2) : '\0';
  if ((before2 == '%' && before1 == '*') || (before2 == '*' && before1 == '%'))
    return {2, true, true};
  if (before1 == '*') return {1, true, false};
  if (before1 == '%') return {1, false, true};
  return {};
}

// The colour of a piece between a pair of code characters.
struct CodePiece {
  int colour;
  bool blink;
};

// Turns every pair of code characters into the sequences that colour the
// piece between them: `sequence(piece)` before it, `sequence(nullopt)`
// (back to the text's own colour) after it.
template <typename Sequence>
MarkedText WithCodesInterpreted(MarkedText coloured, Sequence&& sequence) {
  size_t from = 0;
  for (;;) {
    const std::optional<CodePair> pair = FindCodePair(coloured, from);
    if (!pair) return coloured;
    const auto [open, close] = *pair;
    const CodePrefix prefix = PrefixBefore(coloured, open);
    const int colour = *CodeColour(coloured.ShownAt(open)) - (prefix.dark ? 8 : 0);
    const size_t headEnd = open - prefix.length;
    MarkedText next;
    next.AppendRange(coloured, 0, headEnd);
    next.AppendSequence(sequence(CodePiece{colour, prefix.blink}));
    next.AppendRange(coloured, open + 1, close);
    next.AppendSequence(sequence(std::nullopt));
    next.AppendRange(coloured, close + 1, coloured.size());
    coloured = std::move(next);
    from = headEnd;
  }
}

// Looked up by byte: every print and every name compared asks it of each
// character.
constexpr std::array<bool, 256> kIsCodeCharacter = [] {
  std::array<bool, 256> is{};
  for (int c = 0; c < 256; ++c)
    is[static_cast<size_t>(c)] = CodeColour(static_cast<char>(c)).has_value();
  return is;
}();

bool HasCodeCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return kIsCodeCharacter[static_cast<unsigned char>(c)]; });
}

// 1 upper-cases the text, -1 lower-cases it, anything else leaves it.
void ApplyCase(std::string& text, int caseMode) {
  if (caseMode != 1 && caseMode != -1) return;
  for (char& c : text) c = caseMode == 1 ? AsciiUpper(c) : AsciiLower(c);
}

// A background colour given as a bright or blinking number is taken back
// to the eight backgrounds.
int ClearBackground(int bg) {
  if (bg >= 8 && bg <= 15) return bg - 8;
  if (bg >= 16 && bg <= 23) return bg - 16;
  if (bg >= 24 && bg <= 31) return bg - 24;
  if (bg >= 32) return 0;
  return bg;
}

}  // namespace

DoorOutput::ColorParts DoorOutput::AnsiColor(int fg, int bg) const {
  if (!user_.colorOn) return {"\x1b[1;37;", "40m"};
  return {"\x1b" + std::string(ForegroundPart(fg)), std::string(BackgroundPart(bg))};
}

std::string DoorOutput::ColourSequence(int fg, int bg, bool blink) const {
  const ColorParts parts = AnsiColor(fg, bg);
  std::string sequence = parts.fgPart + parts.bgPart;
  return blink ? BlinkingSequence(std::move(sequence), fg) : sequence;
}

std::string DoorOutput::ColouredText(std::string_view text, int fg, int bg, bool blink,
                                     bool interpretCodes, std::string& plain) const {
  MarkedText coloured;
  coloured.AppendSequence(ColourSequence(fg, bg, blink));
  coloured.AppendText(text);
  if (interpretCodes) {
    coloured = WithCodesInterpreted(std::move(coloured), [&](std::optional<CodePiece> piece) {
      return std::string(kReset) + (piece ? ColourSequence(piece->colour, bg, piece->blink)
                                          : ColourSequence(fg, bg, blink));
    });
  }
  plain = coloured.Plain();
  return coloured.Bytes();
}

bool Door::HasColourCodes(std::string_view text) { return HasCodeCharacter(text); }

std::string Door::ShownText(std::string_view text) {
  if (!HasCodeCharacter(text)) return std::string(text);
  MarkedText marked;
  marked.AppendText(text);
  return WithCodesInterpreted(std::move(marked),
                              [](std::optional<CodePiece>) { return std::string(); })
      .Plain();
}

void DoorOutput::DoorPrint(std::string_view text, int fg, int bg, int blink, int beep, int row,
                           int col, int newline, int centre, int caseMode, int codes) {
  if (row != 0) cursorRow_ = static_cast<int16_t>(std::clamp(row, -32768, 32767));
  if (col != 0) cursorCol_ = static_cast<int16_t>(std::clamp(col, -32768, 32767));
  std::string cased;
  if (caseMode == 1 || caseMode == -1) {
    cased.assign(text);
    ApplyCase(cased, caseMode);
    text = cased;
  }

  // Text without a code character shows as it is, behind one colour
  // sequence: only text with codes is taken apart.
  const bool interpret = codes != 0 && !suppressCodes_ && HasCodeCharacter(text);
  std::string plainWithCodes;
  const std::string coloured =
      interpret ? ColouredText(text, fg, bg, blink != 0, true, plainWithCodes) : std::string();
  const std::string_view plain = interpret ? std::string_view(plainWithCodes) : text;

  cursorRow_ = static_cast<int16_t>(std::clamp<int>(cursorRow_, 1, kTextRows));
  cursorCol_ = static_cast<int16_t>(std::clamp<int>(cursorCol_, 1, kScreenCols));
  if (centre == 1 && plain.size() <= kScreenCols) {
    const int pad = kScreenCols - static_cast<int>(plain.size());
    cursorCol_ = static_cast<int16_t>(pad > 1 ? pad / 2 : 1);
  }

  std::string out;
  if (user_.ansiOn) {
    constexpr size_t kPlaceAndColours = 32;
    out.reserve(kPlaceAndColours + (interpret ? coloured.size() : plain.size()));
    out += "\x1b[";
    out += std::to_string(cursorRow_);
    out += ';';
    out += std::to_string(cursorCol_);
    out += 'f';
    if (!user_.colorOn) {
      out += plain;
    } else if (interpret) {
      out += coloured;
    } else {
      out += ColourSequence(fg, bg, blink != 0);
      out += plain;
    }
    out += kReset;
  } else {
    out = plain;
  }

  if (user_.localDisplay) {
    screen_.SetCursor(cursorRow_, cursorCol_);
    WriteLocal(out);
  }
  if (beep != 0) out.push_back('\a');
  SendToCaller(out);

  cursorCol_ = static_cast<int16_t>(std::min<size_t>(kScreenCols, cursorCol_ + plain.size()));
  if (newline != 0) NewLine(1);
  // Plain text is shown locally in bright white. ANSI output leaves the
  // local pen as the same bytes leave the caller's, so that a sequence
  // that keeps the intensity shows locally as the caller sees it.
  if (!user_.ansiOn) screen_.SetAttribute(kLocalText);
  suppressCodes_ = false;
}

void DoorOutput::Print(std::string_view text, At at, Pen pen, Style style) {
  DoorPrint(text, pen.fg, pen.bg, pen.blink ? 1 : 0, style.bell ? 1 : 0, at.row, at.col,
            style.lineEnd ? 1 : 0, at.centred ? 1 : 0, 0, style.colourCodes ? 1 : 0);
}

void DoorOutput::NewLine(int count) {
  if (count < 1) return;
  std::string toCaller;
  for (int i = 0; i < count; ++i) {
    toCaller += kLineEnd;
    WriteLocal(kLineEnd);
    if (++cursorRow_ > kTextRows) {
      // The row stays on the last text line; the caller gets a second line
      // end, as callers of this door always have.
      cursorRow_ = kTextRows;
      toCaller += kLineEnd;
    }
  }
  SendToCaller(toCaller);
  cursorCol_ = 1;
}

bool DoorOutput::ClearScreen(int bg) {
  cursorRow_ = cursorCol_ = 1;
  bg = ClearBackground(bg);
  const ColorParts parts = AnsiColor(15, bg);
  const std::string sequence = parts.fgPart + parts.bgPart + "\x1b[2J";
  SendToCaller(user_.ansiOn ? sequence : std::string("\f"));
  if (!user_.localDisplay) return false;
  screen_.SetCursor(1, 1);
  if (user_.ansiOn) {
    WriteLocal(sequence + std::string(kLineEnd));
  } else {
    screen_.Clear(Attribute{15, static_cast<uint8_t>(bg >= 1 && bg <= 7 ? bg : 0), false});
  }
  return true;
}

void DoorOutput::ClearToEol(int row, int col, int bg) {
  if (row < 1 || row > kTextRows || col < 1 || col > kScreenCols) return;
  const ColorParts parts = AnsiColor(15, bg);
  EraseAt(row, col, parts.fgPart + parts.bgPart + "\x1b[0K");
}

void DoorOutput::ClearLinePart(int row, int col, int width, int bg) {
  if (row < 1 || row > kTextRows || col < 1 || col > kScreenCols || width < 0 ||
      col + width > kScreenCols)
    return;
  const ColorParts parts = AnsiColor(15, bg);
  EraseAt(row, col, parts.fgPart + parts.bgPart + std::string(static_cast<size_t>(width), ' '));
}

void DoorOutput::EraseAt(int row, int col, const std::string& sequence) {
  // The local erase is not followed by a line end: on row 23 that would
  // scroll the local text window away from what the caller sees.
  if (user_.localDisplay) {
    screen_.SetCursor(row, col);
    WriteLocal(sequence);
  }
  if (!user_.localMode) {
    PlaceCursor(row, col);
    SendToCaller(sequence);
  }
  cursorRow_ = static_cast<int16_t>(row);
  cursorCol_ = static_cast<int16_t>(col);
  PlaceCursor(cursorRow_, cursorCol_);
  screen_.SetCursor(cursorRow_, cursorCol_);
}

void Door::ProperCase(std::string& name) {
  bool inWord = false;
  for (char& c : name) {
    if (!IsAsciiLetter(c)) {
      inWord = false;
      continue;
    }
    c = inWord ? AsciiLower(c) : AsciiUpper(c);
    inWord = true;
  }
  // Roman numerals after a first and last name: "John Smith III".
  static constexpr std::string_view kNumerals[] = {" Ii", " Iii", " Iv"};
  const bool endsInNumeral = std::any_of(std::begin(kNumerals), std::end(kNumerals),
                                         [&](std::string_view n) { return name.ends_with(n); });
  const size_t firstSpace = name.find(' ');
  const bool twoSpaces =
      firstSpace != std::string::npos && name.find(' ', firstSpace + 1) != std::string::npos;
  if (!endsInNumeral || !twoSpaces) return;
  for (size_t i = name.size(); i-- > 0 && name[i] != ' ';) name[i] = AsciiUpper(name[i]);
}

void DoorOutput::SendToCaller(std::string_view bytes) {
  if (user_.localMode || link_ == nullptr || bytes.empty()) return;
  ApplySendStallLimit();
  callerScreen_.Write(bytes);
  link_->Queue(bytes);
}

void DoorOutput::LocalLineEnd() {
  WriteLocal(kLineEnd);
  Present();
}

void DoorOutput::WriteLocal(std::string_view bytes) {
  if (user_.localDisplay) screen_.Write(bytes);
}

void DoorOutput::Present() {
  if (link_ != nullptr) link_->Flush();
  // Only once the caller's bytes have left are they interpreted here.
  screen_.Apply();
  callerScreen_.Apply();
  if (console_.Attached()) console_.Present(screen_.Settled());
}

void DoorOutput::ApplySendStallLimit() {
  // A caller whose terminal stops reading is gone after as long as one who
  // stops typing.
  if (link_ != nullptr) link_->SetSendStallLimit(supervisor_.EffectiveKeyboardTimeout());
}

void DoorOutput::CloseLink() {
  if (link_ == nullptr) return;
  link_->SerialClose();
  link_.reset();
}

}  // namespace soe
