/*
 * Draws the sysop's two rows at the bottom of the local screen, 24 and 25, and compares their text
 * and colours column by column. Each test builds its own session, lets PrepareLocalCaller fill in
 * the caller, changes the fields it is about and then calls StatusLine, HelpLine or
 * ToggleLocalDisplay. The order matters, because the rows show the caller's fields as they stand
 * at the moment of drawing. The test clock stands at 10:00, which the minute figures are worked
 * out from.
 */
#include <gtest/gtest.h>

#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

constexpr Attribute kBar{0, 7, false};
constexpr Attribute kNode{14, 4, false};

// Columns count from 1 as on the screen, hence the col - 1. A width running past the end of the
// row gives a shorter string, not an error.
std::string Columns(const DoorSession& door, int row, int col, int width) {
  return door.screen().RowText(row).substr(static_cast<size_t>(col - 1),
                                           static_cast<size_t>(width));
}

struct NodeCase {
  int16_t node;
  const char* shown;  // columns 1 and 2
};

// The node field is two columns wide and left aligned, so node 3 is followed by a blank that still
// carries the node colours. The bar's own colours begin at column 3.
TEST(StatusLineTest, NodeNumberInYellowOnRed) {
  for (const NodeCase& c : {NodeCase{3, "3 "}, NodeCase{12, "12"}}) {
    SessionHarness h;
    PrepareLocalCaller(*h.door);
    h.door->user().nodeNumber = c.node;
    h.door->StatusLine();
    EXPECT_EQ(Columns(*h.door, 24, 1, 2), c.shown);
    EXPECT_EQ(h.door->screen().At(24, 1).attr, kNode);
    EXPECT_EQ(h.door->screen().At(24, 2).attr, kNode);
    EXPECT_EQ(Columns(*h.door, 24, 3, 19), "(38400) Jane Smith ");
    EXPECT_EQ(h.door->screen().At(24, 3).attr, kBar);
  }
}

TEST(StatusLineTest, RowsOfARemoteCall) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  h.door->user().localMode = false;
  h.door->user().errorCorrected = true;
  h.door->user().uploads = 5;
  h.door->user().downloads = 12;
  h.door->StatusLine();
  const DoorSession& door = *h.door;
  // The E after the speed comes from errorCorrected, and it moves the name one column to the
  // right.
  EXPECT_EQ(Columns(door, 24, 3, 20), "(38400E) Jane Smith ");
  EXPECT_EQ(Columns(door, 24, 34, 10), "Sagas v2.1");  // (79 - 10) / 2
  EXPECT_EQ(Columns(door, 24, 71, 3), "  5");          // 09:55 to 10:00
  EXPECT_EQ(Columns(door, 24, 75, 5), "09:55");
  EXPECT_EQ(door.screen().RowText(25),
            "G (03-12-26)  Sec(0)=110  Times On=42  Up:Dn=5:12          HOME=Help   60 10:00 ");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(door.screen().At(25, col).attr, kBar) << col;
  // The caller's rows are left as they were and the window is theirs again.
  EXPECT_EQ(door.screen().WindowBottom(), 23);
  EXPECT_TRUE(door.screen().CursorVisible());
  EXPECT_EQ(door.screen().At(1, 1).attr, Attribute{});
}

TEST(StatusLineTest, FiguresFromOneThousandStartAColumnEarlier) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  // 600 - 1000 + 1440 is 1040, or 17:20. That is later than the present minute 600, so the logon
  // has to be taken as yesterday's: 600 - 1040 + 1440 = 1000 minutes.
  h.door->user().logonMinute = 600 - 1000 + 1440;  // 1000 minutes ago, yesterday
  h.door->user().minutesLeft = 1234;
  h.door->StatusLine();
  // Smaller figures are right aligned in columns 71 to 73. Four digits keep the same right edge
  // and therefore begin at column 70.
  EXPECT_EQ(Columns(*h.door, 24, 69, 5), " 1000");
  EXPECT_EQ(Columns(*h.door, 25, 69, 5), " 1234");
}

// The number's width decides where the rest of row 25 begins, so the trailing blanks are part of
// what is compared. A single digit is padded on both sides and takes as much room as three digits.
TEST(StatusLineTest, TimesOnPictures) {
  const std::pair<int16_t, const char*> cases[] = {
      {12345, "Times On=12,345  "}, {1234, "Times On=1,234  "}, {123, "Times On=123  "},
      {42, "Times On=42  "},        {5, "Times On= 5   "},
  };
  for (const auto& [timesOn, shown] : cases) {
    SessionHarness h;
    PrepareLocalCaller(*h.door);
    h.door->user().timesOn = timesOn;
    h.door->StatusLine();
    EXPECT_EQ(Columns(*h.door, 25, 27, static_cast<int>(std::string(shown).size())), shown);
  }
}

TEST(StatusLineTest, SysopFlagOnlyForPcboardCallers) {
  for (int type : {dropfile::kPcboardSys, dropfile::kDoorSys}) {
    SessionHarness h;
    PrepareLocalCaller(*h.door);
    h.door->user().dropFileType = static_cast<int16_t>(type);
    h.door->user().sysopFlagText = "X";
    h.door->StatusLine();
    // Column 74 is the gap between the minutes, which end at 73, and the logon time, which begins
    // at 75. A caller of another type must leave it blank even when a flag text is set.
    const Cell flag = h.door->screen().At(24, 74);
    if (type == dropfile::kPcboardSys) {
      EXPECT_EQ(flag.ch, 'X');
      EXPECT_EQ(flag.attr, (Attribute{0, 7, true}));
    } else {
      EXPECT_EQ(flag.ch, ' ');
    }
  }
}

TEST(StatusLineTest, HelpLineShowsTheKeysAndToggles) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  h.door->user().pageBell = true;
  h.door->HelpLine();
  EXPECT_EQ(h.door->sysopConsole().helpLineShown(), 1);
  // The node number survives in columns 1 and 2, and the keys begin at column 3. The codes 18 to
  // 1b hex are the up, down, right and left arrows of the PC character set.
  EXPECT_EQ(h.door->screen().RowText(24).substr(0, 21), std::string("3  \x18 = Add Time     \x19"));
  const std::string keys =
      " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ";
  EXPECT_EQ(h.door->screen().RowText(24).substr(2, keys.size()), keys);
  EXPECT_EQ(h.door->screen().RowText(25),
            "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat ");
  // The same call takes the help away again and puts the status line back, so no separate
  // StatusLine is needed.
  h.door->HelpLine();
  EXPECT_EQ(h.door->sysopConsole().helpLineShown(), 0);
  EXPECT_EQ(h.door->screen().RowText(25).substr(0, 1), "G");
}

TEST(StatusLineTest, PcboardHelpLineNamesTheAltKeys) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  h.door->user().dropFileType = dropfile::kUsersSys;
  h.door->HelpLine();
  EXPECT_EQ(h.door->screen().RowText(24).substr(2, 34),
            std::string("ALT-N = NEXT   ALT-X = DOS    \x18 = "));
  const std::string keys =
      "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-";
  EXPECT_EQ(h.door->screen().RowText(24).substr(2, keys.size()), keys);
}

TEST(StatusLineTest, DisplayOffDrawsNothingButKeepsTheAccounts) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  h.door->ToggleLocalDisplay();
  EXPECT_FALSE(h.door->user().localDisplay);
  h.clock.Advance(120);
  // Nothing is drawn, but this call still has to bring the accounts up to date: 60 minutes less
  // the two just passed is 58. Switching the display on again then shows the right figure at once.
  h.door->StatusLine();
  EXPECT_EQ(h.door->accounts().minutesLeftNow(), 58);
  EXPECT_EQ(h.door->screen().RowText(25), std::string(80, ' '));
  h.door->ToggleLocalDisplay();
  EXPECT_TRUE(h.door->user().localDisplay);
  EXPECT_EQ(Columns(*h.door, 25, 71, 3), " 58");
}

}  // namespace
}  // namespace soe::test
