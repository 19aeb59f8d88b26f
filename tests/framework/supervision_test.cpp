// The minute accounts, the inactivity limit, the end of time and the loss
// of carrier, on the test clock.

#include <csignal>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tests/framework/io_fixture.h"

namespace soe::test {
namespace {

using SupervisionTest = IoTest;

// An idle wait for a line of input. Under RunToExit it gives 0 when the supervision ends the
// program and -1 when the wait returns to its caller.
void Line(DoorSession& door) { door.DoorInput(20, 0, 7, 0, 0, "", 0, 0, 5, 1, 1); }

// The row of `screen` holding `text`, or 0.
int RowWith(const LocalScreen& screen, std::string_view text) {
  // Screen rows count from 1, which leaves 0 free to mean not found. The topmost match wins.
  for (int row = 1; row <= kScreenRows; ++row)
    if (screen.RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

// The limit itself is still allowed and the time-out falls one second later, so 240 gives 241. A
// setting under 60 seconds is replaced by 300, which is why 0 and 59 both end at 301. A setting of
// 60 is kept, as the tests with that limit show.
TEST(KeyboardTimeoutTest, TimesOutOneSecondPastTheLimitWithABell) {
  struct Case {
    int16_t timeout;
    double timedOutAt;
    std::string text;
  };
  const std::vector<Case> cases = {
      {240, 241, "Keyboard timeout after 4.0 minutes . . ."},
      {90, 91, "Keyboard timeout after 1.50 minutes . . ."},
      {65, 66, "Keyboard timeout after 1.8 minutes . . ."},
      {0, 301, "Keyboard timeout after 5.0 minutes . . ."},
      {59, 301, "Keyboard timeout after 5.0 minutes . . ."},
  };
  for (const Case& c : cases) {
    IoSession s;
    s.door.supervisor().SetKeyboardTimeout(c.timeout);
    EXPECT_EQ(s.RunToExit([&] { Line(s.door); }), 0) << c.timeout;
    EXPECT_NEAR(s.SentAt(c.text), c.timedOutAt, 0.01) << c.timeout;
    // The bell follows the colour reset, so the whole string is matched to pin that order too.
    EXPECT_NE(s.sent().find("\x1b[1;31;40m" + c.text + "\x1b[0m\a"), std::string::npos)
        << c.timeout;
    const int row = RowWith(s.callerScreen(), c.text);
    ASSERT_NE(row, 0);
    const int col = static_cast<int>(s.callerScreen().RowText(row).find(c.text)) + 1;
    // The text is centred by its length: 40 characters begin at column 20, and 41 begin at column
    // 19 because the division drops the half.
    EXPECT_EQ(col, (80 - static_cast<int>(c.text.size())) / 2);
    EXPECT_EQ(s.callerScreen().At(row, col).attr.fg, 12);
  }
}

// An idle caller's door wakes only when something is due: the keyboard
// time-out, the minute the time runs out, the status line's marks while a
// console shows them.
TEST(IdleWaitTest, TheDoorWakesOnlyWhenSomethingIsDue) {
  struct Case {
    const char* what;
    bool consoleShown;
    int16_t minutesLeft;
    double endsAt;
    std::string text;
    // How often the door went to wait for input before it ended. A higher count means it woke with
    // nothing to do.
    int waits;
  };
  const std::vector<Case> cases = {
      {"timeout, nobody watching", false, 60, 241, "Keyboard timeout after 4.0 minutes", 1},
      {"time used up, nobody watching", false, 3, 120, "Sorry, but your time has expired!", 2},
      // The marks of 10:00:30 ... 10:04:00, then the time-out.
      {"timeout, console shown", true, 60, 241, "Keyboard timeout after 4.0 minutes", 9},
  };
  for (const Case& c : cases) {
    IoSession s;
    s.h.console.SetAttached(c.consoleShown);
    s.door.user().minutesLeft = c.minutesLeft;
    EXPECT_EQ(s.RunToExit([&] { Line(s.door); }), 0) << c.what;
    EXPECT_NEAR(s.SentAt(c.text), c.endsAt, 0.01) << c.what;
    EXPECT_EQ(s.h.caller.waits(), c.waits) << c.what;
  }
}

TEST_F(SupervisionTest, ACallerIdleFromBeforeMidnightIsTimedOutAfterIt) {
  h.clock.SetWall({2026, 3, 14, 23, 58, 0, 0});
  // The door's start and the logon move to 23:58 along with the clock. Otherwise the accounts
  // would reckon from the fixture's own starting minute and the time used would be wrong.
  door.accounts().SetDoorStartMinute(23 * 60 + 58);
  door.user().logonMinute = door.accounts().doorStartMinute();
  EXPECT_EQ(RunToExit([&] { Line(door); }), 0);
  // 241 seconds after 23:58:00 is 00:02:01.
  EXPECT_NEAR(SentAt("Keyboard timeout after 4.0 minutes"), 241, 0.01);
}

// JumpWall alters the time of day without any time passing, while Advance lets time pass. The idle
// time must follow the second alone: exactly 240 seconds is still allowed, and one more ends the
// call. That last CheckIdle does not return, so the third step is never recorded.
TEST_F(SupervisionTest, AWallClockChangeNeitherExpiresNorExtendsTheIdleTime) {
  std::vector<std::string> steps;
  const int status = RunToExit([&] {
    door.CheckIdle();
    h.clock.JumpWall(3600);  // clocks go forward
    door.CheckIdle();
    steps.push_back("forward");
    h.clock.Advance(240);
    h.clock.JumpWall(-7200);  // and back, twice as far
    door.CheckIdle();
    steps.push_back("exactly the limit");
    h.clock.Advance(1);
    door.CheckIdle();
    steps.push_back("past the limit");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"forward", "exactly the limit"}));
}

TEST_F(SupervisionTest, CallerTerminalSequencesDoNotCountAsActivity) {
  door.supervisor().SetKeyboardTimeout(60);
  // A cursor key and a cursor position report, as terminals send them. Both arrive before the
  // minute is up, yet the time-out still comes at 61 seconds, counted from the start.
  h.caller.Type("\x1b[A", 30).Type("\x1b[24;80R", 25);
  EXPECT_EQ(RunToExit([&] { Line(door); }), 0);
  EXPECT_NEAR(SentAt("Keyboard timeout"), 61, 0.01);
}

TEST_F(SupervisionTest, AKeyRestartsTheIdleTime) {
  door.supervisor().SetKeyboardTimeout(60);
  h.caller.Type("a", 30);
  // The key at 30 seconds starts a new minute, so the end comes at 30 + 61 = 91.
  EXPECT_EQ(RunToExit([&] { Line(door); }), 0);
  EXPECT_NEAR(SentAt("Keyboard timeout"), 91, 0.01);
}

// Minutes used run from the logon, while minutes left are the allowance less the minutes since the
// door's start and less the sysop's adjustment, never below 0. Five minutes in, that is 605 - 590
// = 15 used and 60 - 5 = 55 left. An adjustment of -15 is subtracted too and so adds time: 60 + 15
// = 75.
TEST(TimeAccountsTest, MinutesUsedAndLeftFollowTheDoorsMinutes) {
  struct Case {
    std::string name;
    WallTime start;
    int16_t doorStart, logon, allowed, adjust;
    double advance;
    int16_t used, left;
  };
  const WallTime ten{2026, 3, 14, 10, 0, 0, 0};
  const std::vector<Case> cases = {
      {"at the start", ten, 600, 590, 60, 0, 0, 10, 60},
      {"five minutes in", ten, 600, 590, 60, 0, 300, 15, 55},
      {"sysop gave 15", ten, 600, 600, 60, -15, 0, 0, 75},
      {"sysop took 5", ten, 600, 600, 60, 5, 59, 0, 55},
      {"never below 0", ten, 600, 600, 5, 0, 600, 10, 0},
      {"one left", ten, 591, 591, 10, 0, 0, 9, 1},
      {"across midnight", {2026, 3, 14, 23, 58, 0, 0}, 1438, 1430, 60, 0, 120, 10, 58},
      {"minute marks count", {2026, 3, 14, 23, 58, 59, 0}, 1438, 1438, 60, 0, 61.5, 2, 58},
      {"logged on yesterday", {2026, 3, 15, 0, 5, 0, 0}, 1435, 1430, 60, 0, 0, 15, 50},
  };
  for (const Case& c : cases) {
    IoSession s;
    s.h.clock.SetWall(c.start);
    s.door.accounts().SetDoorStartMinute(c.doorStart);
    s.door.user().logonMinute = c.logon;
    s.door.user().minutesLeft = c.allowed;
    s.door.accounts().SetSysopTimeAdjust(c.adjust);
    s.door.UpdateTimeAccounts();
    s.h.clock.Advance(c.advance);
    // The second update must arrive at the figures afresh. If it added to those of the first, the
    // cases without any advance would fail.
    s.door.UpdateTimeAccounts();
    EXPECT_EQ(s.door.user().minutesUsed, c.used) << c.name;
    EXPECT_EQ(s.door.accounts().minutesLeftNow(), c.left) << c.name;
  }
}

// The wall clock ends up an hour behind, yet the one minute that really passed is all that is
// taken from the 60.
TEST_F(SupervisionTest, MinutesInTheDoorIgnoreAWallClockChange) {
  door.UpdateTimeAccounts();
  h.clock.JumpWall(3600);
  door.UpdateTimeAccounts();
  EXPECT_EQ(door.accounts().minutesLeftNow(), 60);
  h.clock.JumpWall(-7200);
  h.clock.Advance(60);
  door.UpdateTimeAccounts();
  EXPECT_EQ(door.accounts().minutesLeftNow(), 59);
}

TEST_F(SupervisionTest, TheCallWithLessThanTwoMinutesLeftEnds) {
  door.accounts().SetDoorStartMinute(591);  // nine of ten minutes used
  door.user().minutesLeft = 10;
  door.UpdateTimeAccounts();
  ASSERT_EQ(door.accounts().minutesLeftNow(), 1);
  EXPECT_EQ(RunToExit([&] { door.CheckIdle(); }), 0);
  EXPECT_NE(sent().find("\x1b[1;31;40mSorry, but your time has expired!\x1b[0m\a"),
            std::string::npos);
}

TEST_F(SupervisionTest, CarrierLossEndsTheProgramWithAMessageOnTheLocalScreen) {
  CommandLine local;
  local.localRun = true;  // no drop file to write back in this test
  door.dropFile().TakeCommandLine(local);
  h.caller.Type("ab").HangUp(2);
  EXPECT_EQ(RunToExit([&] { Line(door); }), 0);
  // The 16 characters fill columns 20 to 35, so the second text joins on at 36 with its own
  // colour.
  EXPECT_EQ(Cells(localScreen(), 10, 20, 16), "Carrier lost ...");
  EXPECT_EQ(localScreen().At(10, 20).attr, (Attribute{12, 0, false}));
  EXPECT_EQ(Cells(localScreen(), 10, 36, 16), " Loading Eld BBS");
  EXPECT_EQ(localScreen().At(10, 40).attr, (Attribute{11, 0, false}));
}

// After LeaveCallEndToDoor a lost carrier no longer ends the program. The session closes the line,
// turns local and hands back what had been typed so far. From then on output goes to the local
// screen alone, and a wait for input takes no time.
TEST_F(SupervisionTest, WithoutExitOnCarrierLossTheDoorGoesOnLocally) {
  door.LeaveCallEndToDoor();
  h.caller.Type("ab").HangUp(2);
  EXPECT_EQ(RunToExit([&] { Line(door); }), -1);
  EXPECT_EQ(door.supervisor().carrierDropped(), 1);
  EXPECT_TRUE(door.user().localMode);
  EXPECT_TRUE(h.caller.closed());
  EXPECT_EQ(door.lineInput().answer(), "ab");

  const std::string before = sent();
  const double at = Elapsed();
  door.DoorPrint("anyone there?", 7, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  Line(door);  // returns at once
  EXPECT_EQ(sent(), before);
  EXPECT_EQ(Elapsed(), at);
  EXPECT_EQ(Cells(localScreen(), 1, 1, 13), "anyone there?");
}

TEST(HangupSignalTest, HangUpAndTerminateCountAsLossOfCarrier) {
  // The handlers must be in place before the first raise, because the default action of both
  // signals would end the test program itself.
  HangupSignals::Install();
  for (int signal : {SIGHUP, SIGTERM}) {
    for (bool localRun : {false, true}) {
      IoSession s;
      s.door.LeaveCallEndToDoor();
      if (localRun) {
        s.door.user().localMode = true;
        // A local run has no line, so the signal alone must count as the loss, and there is
        // nothing to close.
        s.door.AttachLinkForTest(nullptr);
      }
      std::raise(signal);
      EXPECT_EQ(s.RunToExit([&] { Line(s.door); }), -1);
      EXPECT_EQ(s.door.supervisor().carrierDropped(), 1) << signal << localRun;
      EXPECT_EQ(s.h.caller.closed(), !localRun);
      // Cleared before the next pass, so that a signal already taken is not counted against the
      // new session.
      HangupSignals::ResetForTest();
    }
  }
}

// A check that closed and reopened the line would show up in the close count or as a second
// request, even with the caller still connected. The wait ends without a key and gives "-1".
TEST_F(SupervisionTest, TheCarrierCheckOfAnIdleCallerKeepsTheLineOpen) {
  door.DoorInput(1, 130, 7, 0, 1, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.lineInput().answer(), "-1");
  EXPECT_EQ(h.caller.closeCount(), 0);
  EXPECT_EQ(h.links.requests.size(), 1u);  // the fixture's own opening only
  EXPECT_FALSE(door.user().localMode);
  EXPECT_EQ(door.supervisor().carrierDropped(), 0);
}

TEST_F(SupervisionTest, TheCarrierIsLookedAtAgainInTheIdleWindows) {
  door.LeaveCallEndToDoor();
  door.CheckIdle();
  h.caller.HangUp();
  InputSource* sources[] = {door.link()};
  // A wait of no length lets the link notice the hang-up. The link knows of the loss from here on,
  // but the session does not act on it until the caller has been idle for 50 seconds: 49 is too
  // early, one more is enough.
  h.clock.WaitForInput(sources, 0);
  ASSERT_TRUE(door.link()->SerialCarrierLost());
  h.clock.Advance(49);
  door.CheckIdle();
  EXPECT_EQ(door.supervisor().carrierDropped(), 0);
  h.clock.Advance(1);
  door.CheckIdle();
  EXPECT_EQ(door.supervisor().carrierDropped(), 1);
  EXPECT_EQ(h.caller.closeCount(), 1);  // closed once, for the loss only
}

// The limit on a stalled send is looked at after a print each time, once with the default of 240
// and once after the setting 0, which stands for 300 here as it does for the idle time.
TEST_F(SupervisionTest, TheSendStallLimitFollowsTheKeyboardTimeout) {
  door.DoorPrint("x", 7, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(h.caller.stallLimit(), 240);
  door.supervisor().SetKeyboardTimeout(0);
  door.DoorPrint("x", 7, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(h.caller.stallLimit(), 300);
}

TEST_F(SupervisionTest, DelayWaitsWholeTicksAfterDrawingTheLocalScreen) {
  const int presents = h.console.presents();
  door.Delay(0);
  EXPECT_EQ(h.clock.slept(), 0);
  door.Delay(3);
  // Three units are 3 * 18 = 54 ticks of the PC timer, which runs at 18.2 a second, so the wait is
  // about 2.97 seconds and not 3.
  EXPECT_DOUBLE_EQ(h.clock.slept(), 3 * 18 / 18.2);
  // Both calls draw the screen once, the one with no waiting time included.
  EXPECT_EQ(h.console.presents(), presents + 2);
}

TEST_F(SupervisionTest, SecondsOfDayComeFromTheWallClock) {
  EXPECT_EQ(door.SecondsOfDay(), 36000);
  // The fraction is dropped, not rounded. Rounding 23:59:59.9 would give 86400, which is no second
  // of the day.
  h.clock.SetWall({2026, 3, 14, 23, 59, 59, 900000000});
  EXPECT_EQ(door.SecondsOfDay(), 86399);
}

}  // namespace
}  // namespace soe::test
