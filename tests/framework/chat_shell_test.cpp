/*
 * Plays the sysop's chat and shell breaks against a scripted caller and console, then checks the
 * time given back and the screens put back. In the tests with a break, keys are queued first with
 * their delays, because the one DoorInput call that follows runs the script on the harness clock.
 * A chat script is mostly F10, Escape, Enter for the closing pause, and then a key that ends the
 * interrupted input. The screen tests look at the caller's screen and the door's own separately,
 * since the two differ once the local display is off.
 */
#include <gtest/gtest.h>

#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A remote caller who keeps the line up and whose screen the tests read.
void StartCaller(SessionHarness& h) {
  StartDoorSysSession(h);
  h.door->LeaveCallEndToDoor();
  h.door->user().ansiOn = h.door->user().colorOn = true;
  h.door->supervisor().SetKeyboardTimeout(600);
  h.door->StatusLine();
}

// minutesBack counts the minute marks crossed, not the length: two seconds from 10:58:59 end at
// 10:59:01 and give back 1, while seven minutes from 10:58:00 end at 11:05:00 and give back 7.
struct ChatCase {
  WallTime start;
  double seconds;
  int minutesBack;
  double wallJump = 0;  // a clock change a minute into the chat
};

// The minute marks the chat passed, never what a clock change makes of them.
TEST(ChatTest, ChatTimeIsGivenBack) {
  for (const ChatCase& c : {ChatCase{{2026, 3, 14, 10, 58, 0, 0}, 7 * 60, 7},
                            ChatCase{{2026, 3, 14, 23, 58, 0, 0}, 5 * 60, 5},
                            ChatCase{{2026, 3, 14, 10, 58, 59, 0}, 2, 1},
                            ChatCase{{2026, 3, 14, 10, 58, 0, 0}, 7 * 60, 7, 3600},
                            ChatCase{{2026, 3, 14, 10, 58, 0, 0}, 7 * 60, 7, -3600}}) {
    SCOPED_TRACE(c.wallJump);
    SessionHarness h;
    h.clock.SetWall(c.start);
    if (c.wallJump != 0) h.clock.JumpWallAfter(60, c.wallJump);
    PrepareLocalCaller(*h.door);
    h.door->supervisor().SetKeyboardTimeout(600);
    // Both start minutes come from the case, so the accounting begins at its own time of day:
    // 10:58 is minute 658.
    h.door->accounts().SetDoorStartMinute(static_cast<int16_t>(c.start.MinuteOfDay()));
    h.door->user().logonMinute = h.door->accounts().doorStartMinute();
    h.door->StatusLine();
    // Escape comes c.seconds after F10 and so sets the chat's length. Enter answers the pause
    // after the chat, and q is left for the hot key input that F10 interrupted.
    h.console.Press(key::kF10).Press(key::kEscape, c.seconds).Press(key::kEnter).Press('q');
    h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(h.door->accounts().sysopTimeAdjust(), -c.minutesBack);
    EXPECT_EQ(h.door->lineInput().answer(), "q");
    EXPECT_EQ(h.door->sysopConsole().chatActive(), 0);
  }
}

TEST(ChatTest, SecondF10DuringAChatDoesNothing) {
  SessionHarness h;
  StartCaller(h);
  // If the second F10 opened another chat, the received text would hold a second pair of marks.
  // The caller's x comes at five seconds, after the sysop's last key, so it goes to the resumed
  // input and not into the chat.
  h.console.Press(key::kF10)
      .PressText("hi")
      .Press(key::kF10)
      .Press(key::kEscape)
      .Press(key::kEnter);
  h.caller.Type("x", 5);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(Count(h.caller.received(), "Sysop CHAT active at "), 1u);
  EXPECT_EQ(Count(h.caller.received(), "Sysop CHAT ended at "), 1u);
  EXPECT_EQ(h.door->lineInput().answer(), "x");
}

TEST(ChatTest, OnlyTheSysopsEscapeEndsIt) {
  SessionHarness h;
  StartCaller(h);
  // The session starts at 10:00. The caller's ESC comes after one second and the sysop's after
  // 120, so an end at 10:02 with two minutes back shows which one counted.
  h.caller.Type("\x1b", 1).Type("x", 300);
  h.console.Press(key::kF10).Press(key::kEscape, 120).Press(key::kEnter);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_NE(h.caller.received().find("Sysop CHAT ended at 10:02"), std::string::npos);
  EXPECT_EQ(h.door->accounts().sysopTimeAdjust(), -2);
  EXPECT_EQ(h.door->lineInput().answer(), "x");
}

TEST(ChatTest, CallerHangingUpEndsTheChat) {
  SessionHarness h;
  StartCaller(h);
  h.caller.Type("hello", 1).HangUp(1);
  // No Escape is scripted, so the hang-up two seconds in is what ends both the chat and the
  // waiting input.
  h.console.Press(key::kF10);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(h.door->supervisor().carrierDropped(), 1);
  EXPECT_EQ(h.door->sysopConsole().chatActive(), 0);
  EXPECT_TRUE(h.door->user().localDisplay);
}

// The local screen is blank again afterwards, and the caller gets back
// the screen the chat interrupted, not the blank local one.
TEST(ChatTest, ChatWithTheDisplayOffLeavesItBlank) {
  SessionHarness h;
  StartCaller(h);
  h.door->ToggleLocalDisplay();
  // The numbers after the text are foreground, background and blink, then one more, then row and
  // column: here 11 on 1 at row 4, column 5.
  h.door->DoorPrint("the main menu", 11, 1, 0, 0, 4, 5, 0, 0, 0, 0);
  h.console.Press(key::kF10).Press(key::kEscape, 1).Press(key::kEnter);
  h.caller.Type("x", 5);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_FALSE(h.door->user().localDisplay);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(h.door->screen().RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(h.caller.screen().RowText(4).substr(4, 13), "the main menu");
  EXPECT_EQ(h.caller.screen().At(4, 5).attr, (Attribute{11, 1, false}));
  EXPECT_EQ(h.caller.screen().RowText(1), std::string(80, ' '));
}

// What was drawn before the display went off and what came after it both
// come back to the caller after a chat.
TEST(ChatTest, ChatAfterTheDisplayWentOffRestoresWhatTheCallerSaw) {
  SessionHarness h;
  StartCaller(h);
  h.door->ClearScreen(0);
  h.door->DoorPrint("drawn before", 14, 1, 0, 0, 2, 3, 0, 0, 0, 0);
  h.door->DoorPrint("}lower{ row", 10, 0, 0, 0, 23, 1, 1, 0, 0, 1);
  h.door->ToggleLocalDisplay();
  h.door->DoorPrint("drawn after", 12, 0, 1, 0, 9, 40, 0, 0, 0, 0);
  // This copy is taken from the caller's side because the local screen is blank by now and can't
  // serve as the reference.
  const LocalScreen before = h.caller.screen();
  h.console.Press(key::kF10).Press(key::kEscape, 1).Press(key::kEnter);
  h.caller.Type("x", 5);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  ASSERT_FALSE(h.door->user().localDisplay);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(h.caller.screen().At(row, col), before.At(row, col)) << row << "," << col;
}

TEST(RestoreScreenTest, RepaintsRowsOneToTwentyThreeWithTheirColours) {
  SessionHarness h;
  StartCaller(h);
  DoorSession& door = *h.door;
  door.ClearScreen(0);
  door.DoorPrint("Red on blue", 12, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  door.DoorPrint("blinking", 14, 0, 1, 0, 1, 20, 0, 0, 0, 0);
  door.DoorPrint("x", 7, 0, 0, 0, 12, 80, 0, 0, 0, 0);
  door.DoorPrint("}last{ row", 10, 2, 0, 0, 23, 1, 0, 0, 0, 0);
  ScreenCells saved;
  door.SaveScreen(saved, 0, 1);
  door.ClearScreen(3);
  h.caller.ClearReceived();
  door.RestoreScreen(saved);
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // Cells are stored row by row from zero, so row 12, column 80 is index 11 * 80 + 79 = 959.
      const Cell& want = saved[static_cast<size_t>((row - 1) * 80 + col - 1)];
      EXPECT_EQ(h.caller.screen().At(row, col), want) << row << "," << col;
      EXPECT_EQ(door.screen().At(row, col), want) << row << "," << col;
    }
  }
  // The sysop's rows are not the caller's.
  EXPECT_EQ(h.caller.screen().RowText(24), std::string(80, ' '));
}

TEST(ShellTest, ShellRunsOnTheConsoleAndTheScreenComesBack) {
  SessionHarness h;
  StartCaller(h);
  DoorSession& door = *h.door;
  door.DoorPrint("before the shell", 11, 0, 0, 0, 4, 5, 0, 0, 0, 0);
  ScreenCells before;
  door.SaveScreen(before, 0, 1);
  h.console.Press(key::kF5).Press(key::kEnter, 2);
  h.caller.Type("k", 5);
  door.DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(h.console.shells(), 1);
  EXPECT_NE(h.caller.received().find("Sysop has exited to DOS ..."), std::string::npos);
  EXPECT_NE(h.caller.received().find("I'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_EQ(h.caller.screen().RowText(4).substr(4, 16), "before the shell");
  EXPECT_EQ(h.caller.screen().At(4, 5).attr, before[3 * 80 + 4].attr);
  EXPECT_EQ(door.lineInput().answer(), "k");
}

TEST(ShellTest, NoConsoleMeansNoShell) {
  SessionHarness h;
  // Locals are destroyed in reverse order, so this console would go before h and the door in it.
  // That is why the door is reset by hand at the end.
  ScriptedConsole detached(false);
  h.door = std::make_unique<DoorSession>(
      DoorPlatform{h.clock, detached, h.links, h.environment, h.random, h.dir.path()});
  StartCaller(h);
  h.caller.ClearReceived();
  h.door->HandleSysopKey(key::kF5);
  EXPECT_EQ(detached.shells(), 0);
  EXPECT_EQ(h.caller.received(), "");
  h.door.reset();  // before the console it borrows
}

}  // namespace
}  // namespace soe::test
