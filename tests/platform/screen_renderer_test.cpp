/*
 * Pins the exact bytes the renderer sends for a screen, then checks by replay that such bytes
 * rebuild it. A ScreenRenderer remembers what it last drew, so many tests spend the full first
 * frame on a Render whose result is dropped and compare what the next one returns. While the
 * cursor is visible, a frame with changed cells hides it, draws, then places and shows it again.
 * The replay runs through TerminalModel, which undoes the UTF-8 and lets a second LocalScreen obey
 * the escapes.
 */
#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/cp437.h"

namespace soe {
namespace {

Attribute Colour(int fg, int bg, bool blink = false) {
  return Attribute{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), blink};
}

// A terminal for the test: the renderer's UTF-8 turned back into CP437
// bytes and fed to a local screen, which follows the positions and colours.
class TerminalModel {
 public:
  TerminalModel() {
    for (int b = 1; b < 256; ++b) {
      std::string utf8;
      AppendUtf8ForCp437(utf8, static_cast<unsigned char>(b));
      // Glyphs of a single UTF-8 byte stay out of the map, since Write passes those bytes through
      // as they are, escape sequences included.
      if (utf8.size() > 1) glyphs_[utf8] = static_cast<char>(b);
    }
  }
  void Write(const std::string& bytes) {
    std::string cp437;
    for (size_t i = 0; i < bytes.size();) {
      const auto lead = static_cast<unsigned char>(bytes[i]);
      // The lead byte gives the length; three bytes are the most a CP437 glyph takes. The double
      // line E2 95 90 thus becomes the one byte CD. A sequence outside the map makes at() throw,
      // which fails the test.
      const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      const std::string one = bytes.substr(i, len);
      cp437 += len == 1 ? one : std::string(1, glyphs_.at(one));
      i += len;
    }
    screen.Write(cp437);
  }
  LocalScreen screen;

 private:
  std::map<std::string, char> glyphs_;
};

TEST(ScreenRenderer, FirstFrameDrawsEveryCellAndNextDrawsNothing) {
  LocalScreen screen;
  ScreenRenderer renderer;
  const std::string first = renderer.Render(screen);
  EXPECT_EQ(first.substr(0, 6), "\x1b[?25l");
  // Escape sequences hold no spaces, so on a blank screen the spaces sent are the cells drawn.
  EXPECT_EQ(std::count(first.begin(), first.end(), ' '), kScreenRows * kScreenCols);
  // The last 12 bytes are two sequences of 6 each: the cursor's place, then showing it.
  EXPECT_EQ(first.substr(first.size() - 12), "\x1b[1;1H\x1b[?25h");
  EXPECT_EQ(renderer.Render(screen), "");
}

TEST(ScreenRenderer, DrawsOnlyTheChangedCellsWithOnePositionAndOneColour) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  screen.PutText(5, 10, "AB", Colour(14, 1));
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[5;10H\x1b[0;93;44mAB\x1b[1;1H\x1b[?25h");
}

TEST(ScreenRenderer, SendsAColourOnlyWhenItChanges) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  screen.PutText(2, 1, "a", Colour(12, 0, true));
  // Leaves the terminal in blinking colour 12, the state the next frame starts from.
  renderer.Render(screen);
  // Same colour as the terminal was left in: no SGR; a gap: a new position.
  screen.PutText(3, 1, "b", Colour(12, 0, true));
  screen.PutText(3, 5, "c", Colour(4, 7));
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l\x1b[3;1Hb\x1b[3;5H\x1b[0;31;47mc\x1b[1;1H\x1b[?25h");
}

// A terminal of 24 rows and 79 columns gets the cells that fit and no
// position outside it; the cursor stays inside too.
TEST(ScreenRenderer, DrawsOnlyWhatFitsASmallerTerminal) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen, 24, 79);
  screen.PutText(5, 79, "AB", Colour(7, 0));
  screen.PutText(25, 1, "C", Colour(7, 0));
  screen.SetCursor(25, 80);
  // Column 80 and row 25 lie outside, so B and C are dropped and the cursor at 25,80 is held to
  // 24,79.
  EXPECT_EQ(renderer.Render(screen, 24, 79), "\x1b[?25l\x1b[5;79HA\x1b[24;79H\x1b[?25h");
  const std::string whole = ScreenRenderer().Render(screen, 24, 79);
  // A new renderer draws all 24 * 79 = 1896 cells; the A takes the place of one blank, which
  // leaves 1895 spaces.
  EXPECT_EQ(std::count(whole.begin(), whole.end(), ' '), 24 * 79 - 1);
  EXPECT_EQ(whole.find("\x1b[25;"), std::string::npos);
}

TEST(ScreenRenderer, AForgottenRowIsDrawnWholeOnce) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  renderer.ForgetRow(24);
  screen.PutText(1, 1, "x", Colour(7, 0));
  const std::string next = renderer.Render(screen);
  // The x on row 1 adds no space, so the count is that of the forgotten row alone, sent again
  // though nothing in it changed.
  EXPECT_EQ(std::count(next.begin(), next.end(), ' '), kScreenCols);
  EXPECT_NE(next.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(renderer.Render(screen), "");
}

TEST(ScreenRenderer, TranslatesGlyphsToUtf8) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  // Hex 18 is a control code in ASCII, but as a cell's content it must go out as the up arrow.
  screen.PutText(1, 1, "\xd5\xcd\x18", Colour(7, 0));
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[1;1H\u2552\u2550\u2191\x1b[1;1H\x1b[?25h");
}

TEST(ScreenRenderer, PlacesTheNextCellAfterTheLastColumnExplicitly) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  screen.PutText(3, 80, "x", Colour(7, 0));
  screen.PutText(4, 1, "y", Colour(7, 0));
  // Terminals differ on where the cursor stands after a glyph in the last column, so 4;1 is sent
  // although it directly follows 3;80.
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[3;80Hx\x1b[4;1Hy\x1b[1;1H\x1b[?25h");
}

TEST(ScreenRenderer, CursorAloneMovesOrHides) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  screen.SetCursor(7, 3);
  EXPECT_EQ(renderer.Render(screen), "\x1b[7;3H");
  screen.SetCursorVisible(false);
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l");
  screen.SetCursor(9, 9);
  // A hidden cursor's move sends nothing, but the place is kept: showing the cursor below sends
  // 9;9 first.
  EXPECT_EQ(renderer.Render(screen), "");
  screen.PutText(1, 1, "z", Colour(7, 0));
  EXPECT_EQ(renderer.Render(screen), "\x1b[1;1Hz");
  screen.SetCursorVisible(true);
  EXPECT_EQ(renderer.Render(screen), "\x1b[9;9H\x1b[?25h");
}

TEST(ScreenRenderer, ForgetRedrawsEverything) {
  LocalScreen screen;
  ScreenRenderer renderer;
  renderer.Render(screen);
  renderer.Forget();
  const std::string again = renderer.Render(screen);
  EXPECT_EQ(std::count(again.begin(), again.end(), ' '), kScreenRows * kScreenCols);
}

// Frames of pseudo-random changes: after each, a terminal that was fed
// every frame shows exactly the local screen.
TEST(ScreenRenderer, TerminalFollowsEveryFrame) {
  LocalScreen screen;
  ScreenRenderer renderer;
  TerminalModel terminal;
  uint32_t state = 12345;
  // The fixed seed gives repeatable changes, so a failing frame can be found again. The high bits
  // are used because the low bits of such a generator repeat after a short cycle.
  const auto next = [&](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int frame = 0; frame < 40; ++frame) {
    // Each fifth frame, starting with the first, makes up to 1999 changes and the others up to 29,
    // so both dense and sparse differences are followed.
    const int changes = static_cast<int>(next(frame % 5 == 0 ? 2000 : 30));
    for (int k = 0; k < changes; ++k) {
      // From 32 on: the model's screen would take the low glyphs as controls.
      const auto ch = static_cast<unsigned char>(32 + next(224));
      const Attribute attr = Attribute::FromByte(static_cast<uint8_t>(next(256)));
      screen.PutCell(static_cast<int>(next(25)) + 1, static_cast<int>(next(80)) + 1,
                     Cell{ch, attr});
    }
    screen.SetCursor(static_cast<int>(next(25)) + 1, static_cast<int>(next(80)) + 1);
    terminal.Write(renderer.Render(screen));
    ASSERT_EQ(terminal.screen.Cells(), screen.Cells()) << "frame " << frame;
    ASSERT_EQ(terminal.screen.CursorRow(), screen.CursorRow());
    ASSERT_EQ(terminal.screen.CursorCol(), screen.CursorCol());
  }
}

// PC colours count blue as 1 and red as 4, the SGR codes the other way round: foreground 1 is 34,
// background 4 is 41. Foregrounds from 8 on move to the nineties, so 15 = 8 + 7 gives 97. The
// leading 0 resets what was set before; without it an earlier blink would stay on.
TEST(ScreenRenderer, SgrForEveryPcColour) {
  EXPECT_EQ(SgrForAttribute(Colour(0, 0)), "\x1b[0;30;40m");
  EXPECT_EQ(SgrForAttribute(Colour(1, 4)), "\x1b[0;34;41m");
  EXPECT_EQ(SgrForAttribute(Colour(6, 3)), "\x1b[0;33;46m");
  EXPECT_EQ(SgrForAttribute(Colour(8, 7)), "\x1b[0;90;47m");
  EXPECT_EQ(SgrForAttribute(Colour(15, 1, true)), "\x1b[0;97;44;5m");
}

}  // namespace
}  // namespace soe
