/*
 * Checks how the door reports a failure, from the message table and the attribute byte to the
 * big-letter banner and the error screen. ErrorText and DoorExit end the program, so both run
 * inside RunUntilExit, which hands back the exit status: 1 from ErrorText, 0 from DoorExit. What
 * they leave behind is then read from the local screen, the caller's received bytes and
 * LINTEL.ERR. The harness clock makes the logged times exact.
 */
#include <gtest/gtest.h>

#include "framework/banner.h"
#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

TEST(ErrorMessageTest, TableTexts) {
  // Every listed text, letter for letter: the sysop reads them on the
  // error screen and compares them with old logs.
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal Function Call"},
      {6, "Overflow"},
      {7, "Out of Memory"},
      {9, "Subscript out of range"},
      {11, "Division by Zero"},
      {13, "Type Mismatch"},
      {14, "Out of String Space"},
      {24, "Device Timeout"},
      {52, "Bad File Number"},
      {53, "File not found"},
      {54, "Bad File Mode"},
      {55, "File already OPEN"},
      {57, "Device I/O Error"},
      {58, "File Already Exists"},
      {61, "Disk Full"},
      {62, "Input Past End"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {200, "Undefined error"},
      {0, "Undefined error"},
  };
  for (const auto& [number, text] : cases)
    EXPECT_EQ(DoorSession::ErrorMessage(number), text) << number;
  // The errors of the program's own structure have texts of their own.
  for (int number : {1, 2, 3, 4, 10, 26, 29, 30, 50}) {
    EXPECT_NE(DoorSession::ErrorMessage(number), "Undefined error") << number;
    EXPECT_FALSE(DoorSession::ErrorMessage(number).empty()) << number;
  }
}

// The low four bits hold the foreground, the next three the background, and 16 added to the
// foreground becomes the blink bit: 31 on 4 gives 15 + 4 * 16 + 128 = 207.
TEST(ErrorMessageTest, MakeAttr) {
  EXPECT_EQ(DoorSession::MakeAttr(15 + 16, 4), 207);
  EXPECT_EQ(DoorSession::MakeAttr(12, 0), 12);
  EXPECT_EQ(DoorSession::MakeAttr(0, 7), 112);
  EXPECT_EQ(DoorSession::MakeAttr(0 + 16, 7), 240);
}

TEST(BannerTest, DrawsSetDotsOnly) {
  SessionHarness h;
  DoorSession& door = *h.door;
  door.Banner("I!", "", 3, 5, 0x1E);
  for (int glyph = 0; glyph < 2; ++glyph) {
    const Glyph& shape = BannerGlyph(glyph == 0 ? 'I' : '!');
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Glyphs are eight cells wide, so the second one starts at column 13, and the highest bit
        // of each shape byte is the leftmost dot. The empty fill string passed above draws with
        // character 219.
        const Cell& cell = door.screen().At(3 + y, 5 + glyph * 8 + x);
        const bool set = (shape[y] & (0x80 >> x)) != 0;
        EXPECT_EQ(cell.ch, set ? 219 : ' ') << glyph << ":" << y << "," << x;
        if (set) {
          EXPECT_EQ(cell.attr.Byte(), 0x1E);
        }
      }
  }
  // Every printable character has a shape; a blank has none.
  for (int ch = 33; ch < 127; ++ch) {
    const Glyph& shape = BannerGlyph(static_cast<unsigned char>(ch));
    EXPECT_NE(shape, Glyph{}) << static_cast<char>(ch);
  }
  EXPECT_EQ(BannerGlyph(' '), Glyph{});
  EXPECT_EQ(BannerGlyph(200), Glyph{});
}

TEST(BannerTest, FillCharacterAndClipping) {
  SessionHarness h;
  h.door->Banner("W", "#", 22, 76, 207);  // runs off the bottom and the right
  // Eight dots from row 22 and column 76 would reach row 29 and column 83 on a 25 by 80 screen.
  // The part that fits must still be drawn.
  EXPECT_EQ(h.door->screen().At(22, 76).ch, '#');
}

TEST(ErrorTextTest, ReaderErrorGoesLocalAndIsLogged) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  // Both flags start false so that the checks below see ErrorText turn them on.
  h.door->user().localMode = false;
  h.door->user().localDisplay = false;
  h.clock.SetWall({2026, 3, 14, 21, 7, 53, 0});
  EXPECT_EQ(h.RunUntilExit([&] { h.door->ErrorText(53, 30); }), 1);
  EXPECT_TRUE(h.door->user().localMode);
  EXPECT_TRUE(h.door->user().localDisplay);
  const LocalScreen& screen = h.door->screen();
  // Column 20 is index 19. The 14 characters of the message and two blanks put Aborting at column
  // 36, where the colour changes.
  EXPECT_EQ(screen.RowText(20).substr(19, 31), "File not found  Aborting.......");
  EXPECT_EQ(screen.At(20, 20).attr, (Attribute{12, 0, true}));
  EXPECT_EQ(screen.At(20, 36).attr, (Attribute{15, 0, false}));
  EXPECT_EQ(screen.At(8, 20).ch, '#');
  // The stamp is two seconds after the 21:07:53 set above, so time passes before the line is
  // written.
  EXPECT_EQ(h.dir.Read("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 30  ON 03-14-2026 AT 21:07:55\r\n");
}

TEST(ErrorTextTest, CallerSeesNothingAndLinesAreAppended) {
  SessionHarness h;
  StartDoorSysSession(h);
  // An existing line shows that the log is appended to and not replaced.
  h.dir.Write("LINTEL.ERR", "an older line\r\n");
  h.caller.ClearReceived();
  EXPECT_EQ(h.RunUntilExit([&] { h.door->ErrorText(9, 0); }), 1);
  EXPECT_EQ(h.caller.received(), "");
  EXPECT_FALSE(h.door->user().localMode);
  EXPECT_NE(h.door->screen().RowText(20).find("Subscript out of range  Aborting......."),
            std::string::npos);
  EXPECT_EQ(h.dir.Read("LINTEL.ERR"),
            "an older line\r\nLintel: ERROR #  9  in Line 0  ON 03-14-2026 AT 10:00:02\r\n");
  // The handler leaves the drop file as the BBS wrote it.
  EXPECT_EQ(h.dir.Read("door.sys"), JoinLines(DoorSysLines()));
}

TEST(ErrorTextTest, UndefinedNumberIsShownAndLogged) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  EXPECT_EQ(h.RunUntilExit([&] { h.door->ErrorText(200, 0); }), 1);
  EXPECT_NE(h.door->screen().RowText(20).find("Undefined error  Aborting"), std::string::npos);
  EXPECT_EQ(h.dir.Read("LINTEL.ERR"),
            "Lintel: ERROR #  200  in Line 0  ON 03-14-2026 AT 10:00:02\r\n");
}

TEST(ErrorTextTest, DoorExitLogsARecordedError) {
  SessionHarness h;
  StartDoorSysSession(h);
  // Here the error is recorded first and logged by DoorExit, with AT LINE in place of in Line and
  // no two-second delay.
  h.door->RecordError(53, 30);
  EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("N"); }), 0);
  EXPECT_EQ(h.dir.Read("LINTEL.ERR"),
            "Lintel: ERROR #  53  AT LINE  30  ON 03-14-2026 AT 10:00:00\r\n");
}

}  // namespace
}  // namespace soe::test
