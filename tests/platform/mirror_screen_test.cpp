// soewatch's screen model: what the node's renderer draws comes out as the
// same cells, whole or split at any byte, and what no frame contains comes
// to nothing a terminal would obey.
#include "platform/mirror_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen_renderer.h"

namespace soe {
namespace {

// Every CP437 glyph but 0 (a blank), in colours, with the cursor hidden.
LocalScreen EveryGlyph() {
  LocalScreen screen;
  for (int ch = 1; ch < 256; ++ch) {
    const Attribute attr{static_cast<uint8_t>(ch % 16), static_cast<uint8_t>(ch / 16 % 8),
                         ch % 5 == 0};
    screen.PutCell(2 + ch / 80, 1 + ch % 80, Cell{static_cast<unsigned char>(ch), attr});
  }
  screen.SetCursor(20, 7);
  screen.SetCursorVisible(false);
  return screen;
}

TEST(MirrorScreen, AFrameComesOutAsTheSameCellsWholeOrByteByByte) {
  const LocalScreen node = EveryGlyph();
  ScreenRenderer renderer;
  const std::string frame = renderer.Render(node);
  MirrorScreen whole;
  whole.Feed(frame);
  MirrorScreen split;
  for (char c : frame) split.Feed(std::string_view(&c, 1));
  for (const MirrorScreen* mirror : {&whole, &split}) {
    EXPECT_EQ(mirror->screen().Cells(), node.Cells());
    EXPECT_FALSE(mirror->screen().CursorVisible());
  }
  // The arrow of 27 is a glyph, not an escape that swallows what follows.
  EXPECT_EQ(whole.screen().At(2, 28).ch, 27);
  EXPECT_EQ(whole.screen().At(2, 29).ch, 28);
}

TEST(MirrorScreen, WhatNoGlyphShowsIsAQuestionMark) {
  struct Case {
    const char* bytes;
    const char* shown;
  };
  for (const Case& c : {
           Case{"a\xe2\x82\xac"
                "b",
                "a?b"},  // the euro sign: no CP437 glyph
           Case{"a\xc0\xaf"
                "b",
                "a?b"},  // an over-long slash
           Case{"a\xe2\x95"
                "b",
                "a?b"},  // a character cut short
           Case{"a\xff"
                "b",
                "a?b"},                            // never a UTF-8 byte
           Case{"\x1b]0;title\x07x", "0;titlex"},  // a title change is only text
           Case{"\x1b[6n\x1b[?1049lok", "ok"},     // requests and modes come to nothing
       }) {
    MirrorScreen mirror;
    mirror.Feed(c.bytes);
    EXPECT_EQ(mirror.screen().RowText(1).substr(0, std::string(c.shown).size()), c.shown)
        << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace soe
