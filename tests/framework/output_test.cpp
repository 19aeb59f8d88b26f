// DoorPrint and the clearing operations: the exact bytes where the format
// is fixed, and what lands on the caller's and the local screen.

#include <string>
#include <vector>

#include "tests/framework/io_fixture.h"

namespace soe::test {
namespace {

const std::string kEsc = "\x1b";
const std::string kReset = "\x1b[0m";

// The sequence that places the caller's cursor, counted from 1: At(5, 10) is ESC followed by
// "[5;10f".
std::string At(int row, int col) {
  return kEsc + "[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

using OutputTest = IoTest;

TEST_F(OutputTest, AnsiColorGivesTheTenByteSequenceOfEveryColour) {
  // The index is the door's colour number, whose order differs from the ANSI digits: 1 is blue,
  // digit 34, and 4 is red, digit 31. Colours 8 to 15 reuse the digits of 0 to 7 with a leading 1
  // for bright.
  const std::vector<std::string> fgParts = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  const std::vector<std::string> bgParts = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const auto parts = door.AnsiColor(fg, bg);
      EXPECT_EQ(parts.fgPart, kEsc + fgParts[fg]) << fg;
      EXPECT_EQ(parts.bgPart, bgParts[bg]) << bg;
      // The foreground half ends in a semicolon, so the two halves join into one sequence: 1 byte
      // of ESC, 6 and 3 make 10.
      EXPECT_EQ(parts.fgPart.size() + parts.bgPart.size(), 10u);
    }
  }
  struct OutOfRange {
    int fg, bg;
  };
  // Both values fall back separately, to bright white and to black; they are not wrapped round.
  // Turning colour off gives the same pair.
  for (const auto [fg, bg] : {OutOfRange{-1, -1}, OutOfRange{16, 8}, OutOfRange{99, 15}}) {
    EXPECT_EQ(door.AnsiColor(fg, bg).fgPart, kEsc + "[1;37;");
    EXPECT_EQ(door.AnsiColor(fg, bg).bgPart, "40m");
  }
  door.user().colorOn = false;
  EXPECT_EQ(door.AnsiColor(4, 1).fgPart, kEsc + "[1;37;");
  EXPECT_EQ(door.AnsiColor(4, 1).bgPart, "40m");
}

TEST_F(OutputTest, PrintPlacesTheCallerCursorColoursTheTextAndResets) {
  // The arguments after the text are foreground, background, blink, beep, row, column, line ends
  // to follow, centring, case mode and whether colour codes are read. Five characters from column
  // 10 leave the cursor at 15.
  door.DoorPrint("Hello", 14, 1, 0, 0, 5, 10, 0, 0, 0, 0);
  EXPECT_EQ(sent(), At(5, 10) + kEsc + "[1;33;44mHello" + kReset);
  EXPECT_EQ(door.output().cursorRow(), 5);
  EXPECT_EQ(door.output().cursorCol(), 15);
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
    EXPECT_EQ(Cells(*screen, 5, 10, 5), "Hello");
    EXPECT_EQ(screen->At(5, 10).attr, (Attribute{14, 1, false}));
  }
}

// The attribute digit holds either 1 for bright or 5 for blink. A bright blinking colour therefore
// needs two sequences, the bright one first; colour 3 is not bright, so one is enough.
TEST_F(OutputTest, BlinkTurnsTheAttributeDigitAndDoublesBrightColours) {
  door.DoorPrint("X", 12, 0, 1, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(sent(), At(1, 1) + kEsc + "[1;31;40m" + kEsc + "[5;31;40mX" + kReset);
  EXPECT_EQ(callerScreen().At(1, 1).attr, (Attribute{12, 0, true}));

  // What the caller received piles up over a test, so it is emptied here to let sent() hold the
  // second print alone.
  h.caller.ClearReceived();
  door.DoorPrint("Y", 3, 4, 1, 0, 2, 1, 0, 0, 0, 0);
  EXPECT_EQ(sent(), At(2, 1) + kEsc + "[5;36;41mY" + kReset);
  EXPECT_EQ(localScreen().At(2, 1).attr, (Attribute{3, 4, true}));
}

// The codes are still taken out of the text when colour is off, and the blink argument adds
// nothing to the bytes.
TEST_F(OutputTest, WithoutColourTheCallerGetsPositionPlainTextAndReset) {
  door.user().colorOn = false;
  door.DoorPrint("}A} b", 12, 0, 1, 0, 3, 4, 0, 0, 0, 1);
  EXPECT_EQ(sent(), At(3, 4) + "A b" + kReset);
}

// Row and column are ignored here, as is the closing reset; the bell still follows the text.
TEST_F(OutputTest, WithoutAnsiTheCallerGetsOnlyThePlainText) {
  door.user().ansiOn = false;
  door.DoorPrint("Say }hi}", 12, 0, 0, 1, 3, 4, 0, 0, 0, 1);
  EXPECT_EQ(sent(), "Say hi\a");
}

TEST_F(OutputTest, ColourCodePairBytes) {
  door.DoorPrint("}A}", 12, 0, 0, 0, 1, 1, 0, 0, 0, 1);
  const std::string base = kEsc + "[1;31;40m";
  // The opening code resets and sets its own colour, the closing one resets and returns to the
  // base colour, and the last reset ends the print. The resets keep bright or blink from leaking
  // into the next piece.
  EXPECT_EQ(sent(), At(1, 1) + base + kReset + kEsc + "[1;37;40mA" + kReset + base + kReset);
}

struct CodeCase {
  std::string text;
  std::string shown;                  // the plain text on the screen
  std::vector<Attribute> attributes;  // of each shown character
};

TEST_F(OutputTest, ColourCodesColourPiecesOfText) {
  const Attribute base{12, 0, false};
  // A pair of equal code characters colours what stands between them. A "*" before the pair takes
  // the bright away, so 15 becomes 7 and 14 becomes 6; a "%" adds blink, and the two may come in
  // either order. A prefix with no code after it, or a "}" before a blank, is printed as it is.
  const std::vector<CodeCase> cases = {
      {"}A} and }B}", "A and B", {{15, 0, false}, base, base, base, base, base, {15, 0, false}}},
      {"*}A}", "A", {{7, 0, false}}},
      {"%*{A{", "A", {{6, 0, true}}},
      {"*%{A{", "A", {{6, 0, true}}},
      {"%}A}", "A", {{15, 0, true}}},
      {"a } b", "a } b", {base, base, base, base, base}},
      {"~1~`2`@3@^4^|5|{6{",
       "123456",
       {{9, 0, false},
        {10, 0, false},
        {11, 0, false},
        {12, 0, false},
        {13, 0, false},
        {14, 0, false}}},
      {"50%}x} *", "50x *", {base, base, {15, 0, true}, base, base}},
  };
  int row = 1;
  for (const CodeCase& c : cases) {
    door.DoorPrint(c.text, 12, 0, 0, 0, row, 1, 0, 0, 0, 1);
    // Codes and their prefixes take up no column, so the cursor moves by the shown length alone.
    EXPECT_EQ(door.output().cursorCol(), 1 + static_cast<int>(c.shown.size())) << c.text;
    for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
      // One cell more than the shown text is compared, so a code character left over at the end
      // would be noticed.
      EXPECT_EQ(Cells(*screen, row, 1, static_cast<int>(c.shown.size()) + 1), c.shown + " ")
          << c.text;
      for (size_t i = 0; i < c.attributes.size(); ++i)
        EXPECT_EQ(screen->At(row, static_cast<int>(i) + 1).attr, c.attributes[i])
            << c.text << " at " << i;
    }
    ++row;
  }
}

// Every text of up to five characters from codes, prefixes and a letter:
// the door's column always ends where the caller's cursor does, and the
// local mirror shows what the caller sees.
TEST_F(OutputTest, CursorBookkeepingMatchesTheCallersScreenForAnyCodes) {
  const std::string alphabet = "}{*%a";
  std::vector<std::string> texts = {""};
  // Each pass appends every alphabet character to the texts of the previous length, which lie
  // between first and last. The end is fixed before the loop because the vector grows inside it.
  // With the empty text this makes 1 + 5 + 25 + 125 + 625 + 3125 = 3906 texts.
  for (size_t length = 1, first = 0; length <= 5; ++length) {
    const size_t last = texts.size();
    for (size_t i = first; i < last; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    first = last;
  }
  for (const std::string& text : texts) {
    door.DoorPrint(text + "  ", 12, 0, 1, 0, 1, 1, 0, 0, 0, 1);
    ASSERT_EQ(door.output().cursorCol(), callerScreen().CursorCol()) << text;
    // Five characters and two blanks fill at most seven columns, so eight cover everything a text
    // can print.
    for (int col = 1; col <= 8; ++col)
      ASSERT_EQ(localScreen().At(1, col), callerScreen().At(1, col)) << text << " at " << col;
  }
}

// The switch lasts for one print: the second call has the same text and arguments, yet its codes
// are read again.
TEST_F(OutputTest, SuppressCodesShowsCodesLiterallyOnceAndClears) {
  door.output().SetSuppressCodes(true);
  door.DoorPrint("}A}", 12, 0, 0, 0, 1, 1, 0, 0, 0, 1);
  EXPECT_EQ(Cells(callerScreen(), 1, 1, 3), "}A}");
  EXPECT_EQ(door.output().suppressCodes(), 0);
  door.DoorPrint("}A}", 12, 0, 0, 0, 2, 1, 0, 0, 0, 1);
  EXPECT_EQ(Cells(callerScreen(), 2, 1, 2), "A ");
}

TEST_F(OutputTest, CentringUsesThePlainLength) {
  struct Case {
    std::string text;
    int column;
  };
  // The column is half of 80 less the plain length, but at least 1. The second text has 30
  // characters, of which 27 show, so (80 - 27) / 2 gives 26; counting the codes would give 25.
  const std::vector<Case> cases = {
      {std::string(10, 'x'), 35}, {" Press <%}ENTER}> to Continue ", 26},
      {std::string(78, 'x'), 1},  {std::string(79, 'x'), 1},
      {std::string(80, 'x'), 1},  {std::string(81, 'x'), 7},  // too long: the column stays
  };
  for (const Case& c : cases) {
    // Starting at column 7 makes the text of 81 characters tell: it is not centred and prints from
    // where the cursor was.
    door.output().SetCursorCol(7);
    h.caller.ClearReceived();
    door.DoorPrint(c.text, 7, 0, 0, 0, 4, 0, 0, 1, 0, 1);
    EXPECT_EQ(sent().substr(0, At(4, c.column).size()), At(4, c.column)) << c.text.size();
  }
}

TEST_F(OutputTest, PositionsAreClampedAndZeroKeepsTheCurrentOne) {
  struct Case {
    int row, col;
    int16_t startRow, startCol;
    int expectRow, expectCol;
  };
  // Rows stop at 23, not 24, since row 24 holds the local status line. Zero keeps the current
  // value for row and column separately, while a negative row becomes 1.
  const std::vector<Case> cases = {
      {30, 5, 1, 1, 23, 5},
      {0, 0, 7, 9, 7, 9},
      {-4, 100, 1, 1, 1, 80},
      {12, 0, 3, 44, 12, 44},
  };
  for (const Case& c : cases) {
    door.output().SetCursorRow(c.startRow);
    door.output().SetCursorCol(c.startCol);
    h.caller.ClearReceived();
    door.DoorPrint("", 7, 0, 0, 0, c.row, c.col, 0, 0, 0, 0);
    EXPECT_EQ(sent().substr(0, At(c.expectRow, c.expectCol).size()), At(c.expectRow, c.expectCol));
  }
  // Ninety characters from column 5 would end far beyond the line; the column kept by the door
  // stops at 80.
  door.DoorPrint(std::string(90, 'x'), 7, 0, 0, 0, 1, 5, 0, 0, 0, 0);
  EXPECT_EQ(door.output().cursorCol(), 80);
}

// Mode 1 raises and -1 lowers, while 2 leaves the text alone. The bytes E9 and C9 must pass
// through both unchanged.
TEST_F(OutputTest, CaseModeChangesOnlyAsciiLetters) {
  door.DoorPrint("Ab\xe9z", 7, 0, 0, 0, 1, 1, 0, 0, 1, 0);
  EXPECT_EQ(Cells(callerScreen(), 1, 1, 4), "AB\xe9Z");
  door.DoorPrint("Ab\xc9Z", 7, 0, 0, 0, 2, 1, 0, 0, -1, 0);
  EXPECT_EQ(Cells(callerScreen(), 2, 1, 4), "ab\xc9z");
  door.DoorPrint("Ab", 7, 0, 0, 0, 3, 1, 0, 0, 2, 0);
  EXPECT_EQ(Cells(callerScreen(), 3, 1, 2), "Ab");
}

TEST_F(OutputTest, BeepRingsOnlyTheCaller) {
  door.DoorPrint("hi", 7, 0, 0, 1, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(sent().back(), '\a');
  // The blank third cell shows that the bell is not drawn as a character on the local screen.
  EXPECT_EQ(Cells(localScreen(), 1, 1, 3), "hi ");
}

TEST_F(OutputTest, LocalModeSendsNothingAndLocalDisplayOffDrawsNothing) {
  door.user().localMode = true;
  door.DoorPrint("local", 7, 0, 0, 0, 2, 2, 1, 0, 0, 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(Cells(localScreen(), 2, 2, 5), "local");

  door.user().localMode = false;
  door.user().localDisplay = false;
  door.DoorPrint("remote", 7, 0, 0, 0, 5, 2, 0, 0, 0, 0);
  EXPECT_EQ(Cells(callerScreen(), 5, 2, 6), "remote");
  EXPECT_EQ(Cells(localScreen(), 5, 2, 6), "      ");
  // The cursor is still counted with the local display off: six characters from column 2 give 8.
  EXPECT_EQ(door.output().cursorCol(), 8);
}

TEST_F(OutputTest, NewLineStaysOnRow23AndSendsTheLineEndTwiceThere) {
  door.output().SetCursorRow(22);
  door.output().SetCursorCol(40);
  door.NewLine(3);
  EXPECT_EQ(door.output().cursorRow(), 23);
  EXPECT_EQ(door.output().cursorCol(), 1);
  // The first line end moves from row 22 to 23. The other two start on row 23 and are sent twice
  // each, so 1 + 2 + 2 = 5 go out.
  EXPECT_EQ(sent(), "\r\n\r\n\r\n\r\n\r\n");
  h.caller.ClearReceived();
  door.NewLine(0);
  door.NewLine(-2);
  EXPECT_EQ(sent(), "");
}

TEST_F(OutputTest, NewLineOnRow23ScrollsOnlyTheLocalTextWindow) {
  door.screen().PutText(24, 1, "status", Attribute{0, 7, false});
  door.DoorPrint("top", 7, 0, 0, 0, 2, 1, 0, 0, 0, 0);
  // The single line end after this print scrolls rows 1 to 23, the window set by the fixture:
  // "top" moves from row 2 to 1 and "bottom" from 23 to 22, while row 24 stays.
  door.DoorPrint("bottom", 7, 0, 0, 0, 23, 1, 1, 0, 0, 0);
  EXPECT_EQ(Cells(localScreen(), 1, 1, 3), "top");
  EXPECT_EQ(Cells(localScreen(), 22, 1, 6), "bottom");
  EXPECT_EQ(Cells(localScreen(), 24, 1, 6), "status");
}

TEST_F(OutputTest, ClearScreenReducesTheBackgroundAndHomes) {
  struct Case {
    int bg;
    std::string bgPart;
    uint8_t cellBg;
  };
  // Backgrounds above 7 are reduced to their remainder by 8: 14 gives 6, 40 gives 0, 17 gives 1
  // and 26 gives 2. AnsiColor itself would turn them all into black.
  for (const Case& c :
       {Case{14, "43m", 6}, Case{40, "40m", 0}, Case{17, "44m", 1}, Case{26, "42m", 2}}) {
    door.output().SetCursorRow(9);
    door.output().SetCursorCol(9);
    h.caller.ClearReceived();
    door.ClearScreen(c.bg);
    EXPECT_EQ(sent(), kEsc + "[1;37;" + c.bgPart + kEsc + "[2J") << c.bg;
    EXPECT_EQ(door.output().cursorRow(), 1);
    EXPECT_EQ(door.output().cursorCol(), 1);
    EXPECT_EQ(callerScreen().At(12, 40).attr.bg, c.cellBg);
    EXPECT_EQ(localScreen().At(12, 40).attr.bg, c.cellBg);
  }
  door.user().ansiOn = false;
  h.caller.ClearReceived();
  door.ClearScreen(0);
  // Without ANSI a form feed takes the place of the colour and clear sequences.
  EXPECT_EQ(sent(), "\f");
}

// The status line belongs to the local screen alone, so the caller's row 24 must stay blank after
// the clear.
TEST_F(OutputTest, ClearScreenRedrawsTheStatusLine) {
  door.ClearScreen(0);
  EXPECT_NE(localScreen().RowText(24).find("Mary Smith"), std::string::npos);
  EXPECT_EQ(callerScreen().RowText(24), std::string(80, ' '));
}

TEST_F(OutputTest, ClearToEolClearsTheRestOfTheLineOnBothScreens) {
  // Row 22 is filled as a witness: clearing row 23 to its last column must not scroll it away.
  for (int row : {5, 22, 23}) door.DoorPrint(std::string(80, 'x'), 7, 0, 0, 0, row, 1, 0, 0, 0, 0);
  door.ClearToEol(5, 10, 0);
  door.ClearToEol(23, 1, 0);
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
    EXPECT_EQ(screen->RowText(5), std::string(9, 'x') + std::string(71, ' '));
    EXPECT_EQ(screen->RowText(22), std::string(80, 'x'));  // nothing scrolled
    EXPECT_EQ(screen->RowText(23), std::string(80, ' '));
  }
  EXPECT_EQ(door.output().cursorRow(), 23);
  EXPECT_EQ(door.output().cursorCol(), 1);
  EXPECT_EQ(localScreen().CursorRow(), 23);
  EXPECT_EQ(localScreen().CursorCol(), 1);
}

TEST_F(OutputTest, ClearOperationsOutsideTheTextAreaDoNothing) {
  door.output().SetCursorRow(4);
  door.output().SetCursorCol(4);
  door.ClearToEol(24, 1, 0);
  door.ClearToEol(1, 81, 0);
  door.ClearToEol(0, 1, 0);
  // Column and width are judged together: 75 with width 6 is refused, while 75 with width 5 is
  // accepted in the next test. A refused call also leaves the cursor where it was.
  door.ClearLinePart(5, 75, 6, 0);
  door.ClearLinePart(5, 1, -3, 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(door.output().cursorRow(), 4);
  EXPECT_EQ(door.output().cursorCol(), 4);
}

TEST_F(OutputTest, ClearLinePartClearsItsWidthAndLeavesBothCursorsAtItsStart) {
  door.DoorPrint(std::string(80, 'x'), 7, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  door.ClearLinePart(5, 75, 5, 4);
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
    // Columns 75 to 79 are cleared, so 74 characters stay before them and one after, in column 80.
    EXPECT_EQ(screen->RowText(5), std::string(74, 'x') + "     x");
    EXPECT_EQ(screen->At(5, 79).attr.bg, 4);
  }
  EXPECT_EQ(door.output().cursorRow(), 5);
  EXPECT_EQ(door.output().cursorCol(), 75);
  EXPECT_EQ(localScreen().CursorCol(), 75);
  // The caller's cursor is placed there last.
  EXPECT_EQ(sent().substr(sent().rfind(kEsc + "[5;75f")), At(5, 75) + kEsc + "[0;30;40m" + kReset);
}

TEST(ProperCaseTest, CapitalisesEveryRunOfLetters) {
  struct Case {
    std::string in, out;
  };
  // A byte outside ASCII counts as no letter, so the letter after it starts a new run and is
  // raised, as in the "Ller" case. II, III and IV are raised after two names, but "Henry Iv" keeps
  // its form.
  const std::vector<Case> cases = {
      {"MARY-JANE SMITH", "Mary-Jane Smith"},
      {"mary-jane smith-jones", "Mary-Jane Smith-Jones"},
      {"joe smith iv", "Joe Smith IV"},
      {"John Smith Iii", "John Smith III"},
      {"ann lee ii", "Ann Lee II"},
      {"Henry Iv", "Henry Iv"},
      {"o'brien", "O'Brien"},
      {"j.r.r. tolkien", "J.R.R. Tolkien"},
      {"\xe9lise m\xdcller", "\xe9Lise M\xdcLler"},
      {"", ""},
  };
  // ProperCase changes the string it is given, so each case is copied rather than bound to the
  // const list.
  for (Case c : cases) {
    DoorSession::ProperCase(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
}  // namespace soe::test
