/*
 * Presses the sysop's keys on a session and checks both what they change and what rows 24 and 25
 * show afterwards. Most tests hand the key straight to HandleSysopKey, which changes the caller's
 * fields or the time accounts and redraws the rows itself, so the screen can be read right after
 * it. The last test sends its key through the console while the door waits for input, the way a
 * real key press arrives.
 */
#include <gtest/gtest.h>

#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

std::string Columns(const DoorSession& door, int row, int col, int width) {
  return door.screen().RowText(row).substr(static_cast<size_t>(col - 1),
                                           static_cast<size_t>(width));
}

TEST(SysopKeysTest, ArrowsChangeTimeAndLevel) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  DoorSession& door = *h.door;
  door.StatusLine();
  EXPECT_EQ(Columns(door, 25, 71, 3), " 60");
  // An up key lowers the adjustment by 5, and the adjustment is subtracted from the time left:
  // three presses give -15 and 60 + 15 = 75. A down key raises it to -10, which leaves 70.
  for (int i = 0; i < 3; ++i) door.HandleSysopKey(key::kUp);
  EXPECT_EQ(door.accounts().sysopTimeAdjust(), -15);
  EXPECT_EQ(Columns(door, 25, 71, 3), " 75");
  door.HandleSysopKey(key::kDown);
  EXPECT_EQ(Columns(door, 25, 71, 3), " 70");
  door.HandleSysopKey(key::kRight);
  door.HandleSysopKey(key::kRight);
  door.HandleSysopKey(key::kLeft);
  // The level moves by one a key: 110 + 1 + 1 - 1 = 111.
  EXPECT_EQ(door.user().securityLevel, 111);
  EXPECT_EQ(Columns(door, 25, 15, 10), "Sec(0)=111");
}

TEST(SysopKeysTest, FunctionKeysToggleTheFlagsOnTheHelpLine) {
  struct Case {
    int key;
    // A pointer to the member, so that one loop body can check a different flag for each key.
    bool DoorUser::*flag;
    // Where the flag's Y or N stands in row 25 of the help line. It must be changed together with
    // the wording of that line.
    int column;
  };
  for (const Case& c :
       {Case{key::kF3, &DoorUser::printerOn, 12}, Case{key::kF4, &DoorUser::pageBell, 24},
        Case{key::kF7, &DoorUser::callerAlarm, 47}}) {
    SessionHarness h;
    PrepareLocalCaller(*h.door);
    DoorSession& door = *h.door;
    door.HandleSysopKey(c.key);
    EXPECT_TRUE(door.user().*c.flag);
    // The key also brings up the help line, since the flags are not visible on the status line.
    EXPECT_EQ(door.sysopConsole().helpLineShown(), 1);
    EXPECT_EQ(door.screen().At(25, c.column).ch, 'Y');
    door.HandleSysopKey(c.key);
    EXPECT_FALSE(door.user().*c.flag);
    EXPECT_EQ(door.screen().At(25, c.column).ch, 'N');
  }
}

TEST(SysopKeysTest, HomeTogglesHelpAndStatus) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  h.door->HandleSysopKey(key::kHome);
  EXPECT_EQ(h.door->screen().RowText(25).substr(0, 10), "  F3=Print");
  h.door->HandleSysopKey(key::kHome);
  EXPECT_EQ(h.door->screen().RowText(25).substr(0, 2), "G ");
}

// For other callers the keys do nothing. For a PCBoard caller the flag holds one letter at a time:
// ALT-N replaces an X by N, and pressing it again goes back to a blank.
TEST(SysopKeysTest, AltKeysOnlyForPcboardCallers) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  DoorSession& door = *h.door;
  door.user().sysopFlagText = " ";
  door.HandleSysopKey(key::kAltX);
  EXPECT_EQ(door.user().sysopFlagText, " ");  // a DOOR.SYS caller

  door.user().dropFileType = dropfile::kPcboardSys;
  door.HandleSysopKey(key::kAltX);
  EXPECT_EQ(door.user().sysopFlagText, "X");
  EXPECT_EQ(door.screen().At(24, 74).ch, 'X');
  door.HandleSysopKey(key::kAltN);
  EXPECT_EQ(door.user().sysopFlagText, "N");
  door.HandleSysopKey(key::kAltN);
  EXPECT_EQ(door.user().sysopFlagText, " ");
}

TEST(SysopKeysTest, F9SwitchesTheLocalDisplay) {
  SessionHarness h;
  PrepareLocalCaller(*h.door);
  DoorSession& door = *h.door;
  door.DoorPrint("caller text", 14, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  door.HandleSysopKey(key::kF9);
  EXPECT_FALSE(door.user().localDisplay);
  EXPECT_EQ(door.screen().RowText(5), std::string(80, ' '));
  EXPECT_FALSE(door.screen().CursorVisible());
  // The adjustment is made, but the rows must stay blank. The new figure, 60 + 5 = 65, appears
  // when the display comes back.
  door.HandleSysopKey(key::kUp);  // still works with the display off
  EXPECT_EQ(door.accounts().sysopTimeAdjust(), -5);
  EXPECT_EQ(door.screen().RowText(24), std::string(80, ' '));
  door.HandleSysopKey(key::kF9);
  EXPECT_TRUE(door.user().localDisplay);
  EXPECT_EQ(Columns(door, 25, 71, 3), " 65");
  EXPECT_TRUE(door.screen().CursorVisible());
}

TEST(SysopKeysTest, F8EndsTheCallWithTheDropFileWritten) {
  SessionHarness h;
  StartDoorSysSession(h);
  h.door->user().ansiOn = true;
  // The test caller stays on the line, so that the end of the call comes from the F8 key and not
  // from a lost carrier.
  h.caller.SetHangUpWhenDone(false);
  h.console.Press(key::kF8, 1);
  // The key is taken while DoorInput waits. The program then leaves from inside that wait with
  // status 0, after the farewell has been sent and the line closed.
  const int status = h.RunUntilExit([&] { h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(h.caller.received().find("Thank you for using "), std::string::npos);
  EXPECT_TRUE(h.caller.closed());
  EXPECT_NE(h.dir.Read("door.sys"), JoinLines(DoorSysLines()));  // rewritten
}

}  // namespace
}  // namespace soe::test
