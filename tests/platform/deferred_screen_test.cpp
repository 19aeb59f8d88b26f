#include "platform/deferred_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soe {
namespace {

// One change of a screen, done the same way to a LocalScreen and to a
// DeferredScreen.
struct Step {
  enum Kind {
    kWrite,
    kGlyph,
    kCursor,
    kVisible,
    kWindow,
    kPen,
    kClear,
    kClearWindow,
    kText,
    kCell
  };
  Kind kind;
  std::string bytes{};
  int a = 0, b = 0;
  Attribute attr{};
};

template <typename Screen>
void Do(Screen& screen, const Step& step) {
  switch (step.kind) {
    case Step::kWrite:
      screen.Write(step.bytes);
      break;
    case Step::kGlyph:
      screen.PutGlyph(static_cast<unsigned char>(step.a));
      break;
    case Step::kCursor:
      screen.SetCursor(step.a, step.b);
      break;
    case Step::kVisible:
      screen.SetCursorVisible(step.a != 0);
      break;
    case Step::kWindow:
      screen.SetWindow(step.a, step.b);
      break;
    case Step::kPen:
      screen.SetAttribute(step.attr);
      break;
    case Step::kClear:
      screen.Clear(step.attr);
      break;
    case Step::kClearWindow:
      screen.ClearWindow(step.attr);
      break;
    case Step::kText:
      screen.PutText(step.a, step.b, step.bytes, step.attr);
      break;
    case Step::kCell:
      screen.PutCell(step.a, step.b, Cell{static_cast<unsigned char>(step.bytes[0]), step.attr});
      break;
  }
}

// What a door does between two waits: bytes and direct operations mixed,
// with sequences split across writes and a glyph that gives one up.
const std::vector<Step> kSteps = {
    {Step::kWindow, "", 1, 25},
    {Step::kWrite, "\x1b[1;37;40m\x1b[2J"},
    {Step::kText, "status", 24, 1, {0, 7, false}},
    {Step::kCursor, "", 5, 10},
    {Step::kWrite, "\x1b[1;3"},
    {Step::kWrite, "3;44mAB"},
    {Step::kWrite, "\x1b[0;3"},
    {Step::kGlyph, "", 27},
    {Step::kWrite, "1mC\r\n"},
    {Step::kPen, "", 0, 0, {15, 0, false}},
    {Step::kWrite, "plain"},
    {Step::kWindow, "", 1, 23},
    {Step::kCursor, "", 23, 80},
    {Step::kWrite, "xy\r\n\r\n"},
    {Step::kCell, " ", 23, 1, {7, 0, false}},
    {Step::kVisible, "", 0},
    {Step::kWrite, "\x1b[10;70H\x1b[0K\x1b[?25h"},
    {Step::kClearWindow, "", 0, 0, {7, 1, false}},
    {Step::kWrite, "\x1b[s\x1b[3;3Hz\x1b[u!"},
    {Step::kClear, "", 0, 0, {7, 0, false}},
    {Step::kWrite, "end"},
};

void ExpectSame(const LocalScreen& want, const DeferredScreen& got, size_t looked) {
  EXPECT_EQ(got.Cells(), want.Cells()) << "looked after step " << looked;
  EXPECT_EQ(got.CursorRow(), want.CursorRow()) << looked;
  EXPECT_EQ(got.CursorCol(), want.CursorCol()) << looked;
  EXPECT_EQ(got.CursorVisible(), want.CursorVisible()) << looked;
  EXPECT_EQ(got.WindowBottom(), want.WindowBottom()) << looked;
  EXPECT_EQ(got.CurrentAttribute(), want.CurrentAttribute()) << looked;
  EXPECT_EQ(got.Generation(), want.Generation()) << looked;
}

// Wherever the screen is looked at in the middle, it shows what a screen
// changed at once shows, then and at the end.
TEST(DeferredScreen, ShowsWhatAScreenChangedAtOnceShowsWhereverItIsLookedAt) {
  for (size_t look = 0; look <= kSteps.size(); ++look) {
    LocalScreen want;
    DeferredScreen got;
    for (size_t i = 0; i < kSteps.size(); ++i) {
      if (i == look) {
        ExpectSame(want, got, look);
        EXPECT_FALSE(got.Pending());
      }
      Do(want, kSteps[i]);
      Do(got, kSteps[i]);
    }
    EXPECT_TRUE(got.Pending());
    ExpectSame(want, got, kSteps.size());
  }
}

TEST(DeferredScreen, ChangesWaitUntilApplied) {
  DeferredScreen screen;
  const LocalScreen& shown = screen.Settled();
  screen.Write("abc");
  screen.PutText(24, 1, "status", Attribute{0, 7, false});
  EXPECT_EQ(shown.RowText(1).substr(0, 3), "   ");  // not yet interpreted
  screen.Apply();
  EXPECT_FALSE(screen.Pending());
  EXPECT_EQ(shown.RowText(1).substr(0, 3), "abc");
  EXPECT_EQ(shown.RowText(24).substr(0, 6), "status");
}

// A long display with no look between keeps at most about 64 KB.
TEST(DeferredScreen, KeepsLittleOfALongDisplay) {
  LocalScreen want;
  DeferredScreen got;
  const std::string line = "\x1b[0;32;40m a line of a long display\r\n";
  size_t most = 0;
  for (int i = 0; i < 10000; ++i) {
    want.Write(line);
    got.Write(line);
    got.SetCursor(1 + i % 23, 1);
    want.SetCursor(1 + i % 23, 1);
    most = std::max(most, got.PendingBytes());
  }
  EXPECT_LE(most, 64 * 1024 + line.size());
  ExpectSame(want, got, 0);
}

}  // namespace
}  // namespace soe
