/*
 * Writes ANSI text to a LocalScreen and checks the cells, cursor, window and pen it leaves. The
 * table cases run twice: once written whole against the expected cells, and once cut at each
 * position against the whole result. The second run trusts no expected values of its own, so it
 * also compares cells the table leaves out. Later tests call the direct operations, which work
 * beside the byte stream on the same grid, and a last one writes pseudo-random bytes and checks
 * that cursor and colours stay in range.
 */
#include "platform/local_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace soe {
namespace {

// Joins ESC to the rest at run time because a hex escape in a literal takes in every hex digit
// after it: "\x1b7" would be read as a single escape, not as ESC and 7.
std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }

// Numbers follow the PC order, not the ANSI one: ANSI red 31 is 4 here and blue 34 is 1. Bright
// adds 8 to the foreground, so bold 33 is 14.
Attribute Colour(int fg, int bg, bool blink = false) {
  return Attribute{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), blink};
}

struct CellExpect {
  int row, col;
  std::string text;                 // expected characters from (row, col) on
  std::optional<Attribute> attr{};  // of every one of them, when given
};

struct Case {
  const char* name;
  std::string input;
  // Counted from 1, as in the sequences, and checked after the whole input.
  int cursorRow, cursorCol;
  std::vector<CellExpect> cells;
  // The default window is the full screen. Cases that end it at 23 leave rows 24 and 25 outside,
  // where scrolling must not reach.
  int windowTop = 1, windowBottom = 25;
};

// A screen after `input`, written in two pieces split at `split`.
LocalScreen Fed(const Case& c, size_t split) {
  LocalScreen screen;
  // The window comes first so that every line feed and wrap in the input meets it.
  screen.SetWindow(c.windowTop, c.windowBottom);
  screen.Write(std::string_view(c.input).substr(0, split));
  // With `split` equal to the length this piece is empty, which is how a case is written whole.
  screen.Write(std::string_view(c.input).substr(split));
  return screen;
}

// Leaves the cursor on column 80 with the wrap still pending. Filled(3, 'w') alone keeps the
// cursor on row 3; one more character lands at row 4, column 1, and leaves the cursor at column 2.
std::string Filled(int row, char ch) {
  std::string s = "\x1b[" + std::to_string(row) + ";1H";
  return s + std::string(80, ch);
}

// Cells not listed in a case are not checked against the table. A case that ends on a full row
// expects cursor column 80, not 81, since the wrap waits for the next character.
const std::vector<Case>& Cases() {
  // Some results follow from limits. In TooManyParametersAreCapped the final 33 is past the cap,
  // so only bold counts: 7 + 8 = 15. In OverlongParameterBytesAreCapped the row clamps to 25 and
  // the later column 4 is lost, so p lands in column 1. A tab from column 78 would reach 81 and
  // stops at 80. Colour sequences add up until a reset: 1;31 and then 5;31 give 4 + 8 = 12,
  // blinking.
  static const std::vector<Case> cases = {
      {"PlainTextAdvancesTheCursor", "Hello", 1, 6, {{1, 1, "Hello ", Colour(7, 0)}}},
      {"CupPlacesTextWithDefaults",
       Esc("[5;10HA") + Esc("[;3fB") + Esc("[HC"),
       1,
       2,
       {{5, 10, "A"}, {1, 3, "B"}, {1, 1, "C"}}},
      {"CupClampsHugeAndZeroParameters",
       Esc("[99999999;0HX") + Esc("[0;99999fY"),
       1,
       80,
       {{25, 1, "X"}, {1, 80, "Y"}}},
      {"TooManyParametersAreCapped",
       Esc("[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;"
           "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;33m") +
           "Z",
       1,
       2,
       {{1, 1, "Z", Colour(15, 0)}}},
      {"TenByteColourSequence",
       Esc("[1;33;44m") + "Y" + Esc("[0;31;40m") + "r",
       1,
       3,
       {{1, 1, "Y", Colour(14, 1)}, {1, 2, "r", Colour(4, 0)}}},
      {"BlinkDigitInColourSequence",
       Esc("[5;31;40m") + "b",
       1,
       2,
       {{1, 1, "b", Colour(4, 0, true)}}},
      {"DoubledSequenceGivesBrightBlink",
       Esc("[1;31;40m") + Esc("[5;31;40m") + "b",
       1,
       2,
       {{1, 1, "b", Colour(12, 0, true)}}},
      {"BrightForegroundWithoutBold", Esc("[0;93;44m") + "b", 1, 2, {{1, 1, "b", Colour(14, 1)}}},
      {"ResetReturnsToGreyOnBlack",
       Esc("[1;37;41m") + Esc("[0m") + "n",
       1,
       2,
       {{1, 1, "n", Colour(7, 0)}}},
      {"EmptySgrResets", Esc("[1;32m") + Esc("[m") + "n", 1, 2, {{1, 1, "n", Colour(7, 0)}}},
      {"EveryAnsiColourMapsToThePcOne",
       Esc("[30;47m0") + Esc("[31;46m1") + Esc("[32;45m2") + Esc("[33;44m3") + Esc("[34;43m4") +
           Esc("[35;42m5") + Esc("[36;41m6") + Esc("[37;40m7"),
       1,
       9,
       {{1, 1, "0", Colour(0, 7)},
        {1, 2, "1", Colour(4, 3)},
        {1, 3, "2", Colour(2, 5)},
        {1, 4, "3", Colour(6, 1)},
        {1, 5, "4", Colour(1, 6)},
        {1, 6, "5", Colour(5, 2)},
        {1, 7, "6", Colour(3, 4)},
        {1, 8, "7", Colour(7, 0)}}},
      {"CursorMovesStopAtTheEdges",
       Esc("[10;10H") + Esc("[3A") + "u" + Esc("[99B") + "d" + Esc("[H") + Esc("[D") + Esc("[A") +
           "h" + Esc("[200C") + "r",
       1,
       80,
       {{7, 10, "u"}, {25, 11, "d"}, {1, 1, "h"}, {1, 80, "r"}}},
      {"ZeroCountMovesOne", Esc("[5;5H") + Esc("[0C") + "x", 5, 7, {{5, 6, "x"}}},
      {"SaveAndRestoreCursor",
       Esc("[3;4H") + Esc("[s") + Esc("[20;1Hlow") + Esc("[u") + "back",
       3,
       8,
       {{3, 4, "back"}, {20, 1, "low"}}},
      {"CrLfBsTab", "abc\rX\nY\bZ\tT", 2, 10, {{1, 1, "Xbc"}, {2, 2, "Z      T"}}},
      {"TabStopsAtMultiplesOfEight", Esc("[1;78H") + "\tE", 1, 80, {{1, 80, "E"}}},
      {"BackspaceStopsAtColumnOne", "\b\bq", 1, 2, {{1, 1, "q"}}},
      {"BellIsIgnoredAndNulIsPadding", std::string("a\a\0b", 4), 1, 3, {{1, 1, "ab "}}},
      {"LowGlyphsAndHighBytesAreCharacters",
       "\x01\x03\x18\x1b[m\x7f\xb0\xdb",
       1,
       7,
       {{1, 1, "\x01\x03\x18\x7f\xb0\xdb"}}},
      {"EightyColumnsWrapOnlyWithTheNextCharacter",
       Filled(3, 'w'),
       3,
       80,
       {{3, 1, std::string(80, 'w')}, {4, 1, " "}}},
      {"WrapContinuesOnTheNextRow", Filled(3, 'w') + "n", 4, 2, {{4, 1, "n "}}},
      {"CarriageReturnCancelsThePendingWrap", Filled(3, 'w') + "\rS", 3, 2, {{3, 1, "Sw"}}},
      {"LineFeedScrollsOnlyTheWindow",
       Esc("[1;1Htop") + Esc("[23;1Hlast") + Esc("[24;1Hstatus") + Esc("[23;1H") + "\n",
       23,
       1,
       {{1, 1, "   "}, {22, 1, "last"}, {23, 1, "    "}, {24, 1, "status"}},
       1,
       23},
      {"FullLastRowOfTheWindowDoesNotScroll",
       Esc("[1;1Htop") + Filled(23, 'z'),
       23,
       80,
       {{1, 1, "top"}, {23, 1, std::string(80, 'z')}},
       1,
       23},
      {"WrapAtTheWindowBottomScrolls",
       Esc("[1;1Htop") + Filled(23, 'z') + "!",
       23,
       2,
       {{1, 1, "   "}, {22, 1, std::string(80, 'z')}, {23, 1, "! "}},
       1,
       23},
      {"LineFeedBelowTheWindowDoesNotScroll",
       Esc("[1;1Htop") + Esc("[25;1H") + "\n\nx",
       25,
       2,
       {{1, 1, "top"}, {25, 1, "x"}},
       1,
       23},
      {"FullScreenScrollsAtRow25",
       Esc("[1;1Htop") + Esc("[2;1Hnext") + Esc("[25;1H") + "\n",
       25,
       1,
       {{1, 1, "next"}, {25, 1, "    "}}},
      {"EraseDisplayClearsWithTheColourAndHomes",
       "junk" + Esc("[24;1Hstatus") + Esc("[1;37;44m") + Esc("[2J"),
       1,
       1,
       {{1, 1, "    ", Colour(15, 1)}, {24, 1, "      ", Colour(15, 1)}}},
      {"EraseDisplayToEndAndFromStart",
       Filled(1, 'a') + Filled(2, 'b') + Filled(3, 'c') + Esc("[2;40H") + Esc("[J") +
           Esc("[1;10H") + Esc("[1J"),
       1,
       10,
       {{1, 1, std::string(10, ' ') + "aa"}, {2, 39, "b "}, {3, 1, " "}}},
      {"EraseLineModes",
       Filled(1, 'a') + Filled(2, 'b') + Filled(3, 'c') + Esc("[1;5H") + Esc("[K") + Esc("[2;5H") +
           Esc("[1K") + Esc("[3;5H") + Esc("[2K"),
       3,
       5,
       {{1, 1, "aaaa "}, {2, 1, "     bb"}, {3, 1, std::string(80, ' ')}}},
      {"EraseLineKeepsTheCursor",
       Filled(4, 'x') + Esc("[4;10H") + Esc("[0K") + "y",
       4,
       11,
       {{4, 9, "xy "}}},
      {"FormFeedClearsAndHomes", "abc\x0c", 1, 1, {{1, 1, "   "}}},
      {"UnknownAndPrivateSequencesAreIgnored",
       Esc("[?25l") + Esc("[6n") + Esc("[=7h") + Esc("[1 q") + Esc("(B") + Esc("7") + "ok",
       1,
       3,
       {{1, 1, "ok "}}},
      {"ControlInsideASequenceEndsItAndIsExecuted", "ab" + Esc("[3\rc"), 1, 2, {{1, 1, "cb"}}},
      {"EscapeInsideASequenceStartsAFreshOne", Esc("[3") + Esc("[2;2Hq"), 2, 3, {{2, 2, "q"}}},
      {"HighByteEndsASequenceAndIsShown", Esc("[3\xdb") + "z", 1, 3, {{1, 1, "\xdbz"}}},
      {"OverlongParameterBytesAreCapped",
       Esc("[" + std::string(5000, '1') + ";" + "4H") + "p",
       25,
       2,
       {{25, 1, "p"}}},
  };
  // The table is a function static, so it is built on the first call and the returned reference
  // stays valid.
  return cases;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LocalScreenCase : public testing::TestWithParam<Case> {};

TEST_P(LocalScreenCase, ShowsWhatAnAnsiConsoleShows) {
  const Case& c = GetParam();
  const LocalScreen screen = Fed(c, c.input.size());
  EXPECT_EQ(screen.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen.CursorCol(), c.cursorCol);
  for (const CellExpect& e : c.cells) {
    for (size_t i = 0; i < e.text.size(); ++i) {
      // The text runs along one row, so a case must not list characters past column 80.
      const Cell& cell = screen.At(e.row, e.col + static_cast<int>(i));
      // The cast matters for bytes such as 0xDB, which are negative where char is signed and would
      // not equal the stored byte.
      EXPECT_EQ(cell.ch, static_cast<unsigned char>(e.text[i]))
          << "row " << e.row << " col " << e.col + i;
      // Cases about placement leave the colour out, and then it is not checked.
      if (e.attr) {
        EXPECT_EQ(cell.attr, *e.attr) << "row " << e.row << " col " << e.col + i;
      }
    }
  }
}

TEST_P(LocalScreenCase, GivesTheSameScreenWhereverTheInputIsSplit) {
  const Case& c = GetParam();
  const LocalScreen whole = Fed(c, c.input.size());
  // Stops short of the full length because that cut is `whole` itself. A cut at 0 tests an empty
  // first write.
  for (size_t split = 0; split < c.input.size(); ++split) {
    const LocalScreen parts = Fed(c, split);
    ASSERT_EQ(parts.Cells(), whole.Cells()) << "split at " << split;
    ASSERT_EQ(parts.CursorRow(), whole.CursorRow()) << "split at " << split;
    ASSERT_EQ(parts.CursorCol(), whole.CursorCol()) << "split at " << split;
    // The pen is compared too, since a colour sequence broken by the cut may change no cell yet
    // still leave a different colour for later text.
    ASSERT_EQ(parts.CurrentAttribute(), whole.CurrentAttribute()) << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, LocalScreenCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(LocalScreen, DirectOperationsLeaveTheCursorAndPenAlone) {
  LocalScreen screen;
  screen.SetCursor(5, 5);
  screen.SetAttribute(Colour(14, 4));
  // Only columns 75 to 80 are left, so "123456" fits and "789" is cut off rather than wrapped to
  // row 25.
  screen.PutText(24, 75, "123456789", Colour(0, 7));
  screen.PutCell(25, 1, Cell{'G', Colour(0, 7)});
  // RowText counts from 0 and the screen from 1, so index 74 is column 75.
  EXPECT_EQ(screen.RowText(24).substr(74), "123456");
  EXPECT_EQ(screen.At(24, 80).attr, Colour(0, 7));
  EXPECT_EQ(screen.At(25, 1).ch, 'G');
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 5);
  EXPECT_EQ(screen.CurrentAttribute(), Colour(14, 4));
}

TEST(LocalScreen, DirectlySetBrightPenStaysBrightForAnsiColours) {
  LocalScreen screen;
  screen.SetAttribute(Colour(15, 0));
  // The sequence names a colour but not bold. Brightness must come from the pen set directly:
  // green 2 + 8 = 10.
  screen.Write(Esc("[32m") + "g");
  EXPECT_EQ(screen.At(1, 1).attr, Colour(10, 0));
}

TEST(LocalScreen, ClearWindowKeepsTheRowsOutsideIt) {
  LocalScreen screen;
  screen.PutText(24, 1, "status", Colour(0, 7));
  screen.Write("text");
  // Row 1 falls inside the new window and row 24 outside, so the clear must take "text" and leave
  // "status".
  screen.SetWindow(1, 23);
  screen.ClearWindow(Colour(7, 1));
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.At(1, 1).attr, Colour(7, 1));
  EXPECT_EQ(screen.RowText(24).substr(0, 6), "status");
  EXPECT_EQ(screen.WindowBottom(), 23);
}

TEST(LocalScreen, RejectsAnEmptyOrInvertedWindow) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  // A window of one row is refused as well as an inverted one, and a refused call leaves the
  // earlier window in force.
  screen.SetWindow(10, 10);
  screen.SetWindow(20, 3);
  EXPECT_EQ(screen.WindowBottom(), 23);
}

TEST(LocalScreen, GenerationMovesWithEveryChange) {
  LocalScreen screen;
  uint64_t seen = screen.Generation();
  // Each input really changes something in this order: the "a" moves the cursor to column 2, so
  // the carriage return has somewhere to go back from.
  for (std::string_view input : {"a", "\r", "\x1b[5;5H", "\x1b[2J"}) {
    screen.Write(input);
    EXPECT_GT(screen.Generation(), seen) << input;
    seen = screen.Generation();
  }
}

}  // namespace
}  // namespace soe

namespace soe {
namespace {

// Arbitrary bytes, heavy in escapes and digits: the screen never leaves
// its grid, whatever arrives.
TEST(LocalScreen, ArbitraryBytesKeepTheCursorOnTheScreen) {
  LocalScreen screen;
  // Leaves rows 24 and 25 outside the window, so the random cursor moves can meet line feeds both
  // where they scroll and where they do not.
  screen.SetWindow(1, 23);
  // A fixed seed other than zero: the run repeats exactly, and the generator does not stick at
  // zero.
  uint32_t state = 2463534242u;
  const std::string alphabet = "\x1b[;0123456789HfJKmABCDsu\r\n\b\t\x0c\x07?=";
  std::string input;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // About a quarter of the bytes can be any value. The rest come from the alphabet, so that
    // complete sequences turn up often enough to matter.
    input.push_back(state % 4 == 0 ? static_cast<char>(state >> 8)
                                   : alphabet[(state >> 8) % alphabet.size()]);
  }
  // Pieces of 97 bytes cut sequences at changing places. The last piece is shorter, 83 bytes,
  // because substr stops at the end of the input.
  for (size_t at = 0; at < input.size(); at += 97) {
    screen.Write(std::string_view(input).substr(at, 97));
    ASSERT_GE(screen.CursorRow(), 1);
    ASSERT_LE(screen.CursorRow(), kScreenRows);
    ASSERT_GE(screen.CursorCol(), 1);
    ASSERT_LE(screen.CursorCol(), kScreenCols);
    // Sixteen foreground colours but only eight backgrounds, since blink is held apart from the
    // background number.
    ASSERT_LE(screen.CurrentAttribute().fg, 15);
    ASSERT_LE(screen.CurrentAttribute().bg, 7);
  }
}

}  // namespace
}  // namespace soe
