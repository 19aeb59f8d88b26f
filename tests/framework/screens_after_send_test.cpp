// The caller's bytes leave first; only then do the local screen and the
// copy of the caller's screen take them in, and the console draws them.
// Whatever reads a screen in the middle of the output sees it whole.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/framework/io_fixture.h"
#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

// Notes, at every write that carries bytes to the caller, whether the
// local screen had yet to take in what was shown.
class WriteWatchLink : public RecordingLink {
 public:
  WriteWatchLink(SessionHarness& h, std::vector<Send>& sends, std::vector<bool>& screenBehind)
      : RecordingLink(h.links.SerialOpen({}), h.clock, sends), h_(h), screenBehind_(screenBehind) {}
  void Flush() override {
    Watch([&] { RecordingLink::Flush(); });
  }
  bool SerialCarrierLost() override {
    bool lost = false;
    Watch([&] { lost = RecordingLink::SerialCarrierLost(); });
    return lost;
  }

 private:
  template <typename F>
  void Watch(F&& write) {
    const bool behind = h_.door->screen().Pending();
    const int writes = h_.caller.writes();
    write();
    if (h_.caller.writes() > writes) screenBehind_.push_back(behind);
  }
  SessionHarness& h_;
  std::vector<bool>& screenBehind_;
};

// A console that keeps every frame it is asked to draw, with how many
// writes the caller had been sent by then.
class FrameConsole : public ScriptedConsole {
 public:
  explicit FrameConsole(const ScriptedLink& caller) : caller_(caller) {}
  struct Frame {
    std::string row3, row24;
    int callerWrites;
  };
  void Present(const LocalScreen& screen) override {
    frames.push_back({screen.RowText(3), screen.RowText(24), caller_.writes()});
    ScriptedConsole::Present(screen);
  }
  std::vector<Frame> frames;

 private:
  const ScriptedLink& caller_;
};

TEST(ScreensAfterSend, TheCallersBytesLeaveBeforeTheScreensTakeThemInAndTheConsoleDraws) {
  SessionHarness h;
  FrameConsole console(h.caller);
  h.door = std::make_unique<DoorSession>(
      DoorPlatform{h.clock, console, h.links, h.environment, h.random, h.dir.path()});
  DoorSession& door = *h.door;
  PrepareLocalCaller(door);
  door.user().localMode = false;
  std::vector<Send> sends;
  std::vector<bool> screenBehind;
  h.caller.SetHoldUntilFlush(true);
  h.caller.SetHangUpWhenDone(false);
  door.AttachLinkForTest(std::make_unique<WriteWatchLink>(h, sends, screenBehind));
  h.caller.Type("x", 1);

  door.ClearScreen(0);
  door.DoorPrint("The main menu", 14, 1, 0, 0, 3, 5, 0, 0, 0, 0);
  door.DoorInput(1, 0, 7, 0, 1, "", 0, 0, 0, 0, 0);

  EXPECT_EQ(door.lineInput().answer(), "x");
  ASSERT_FALSE(screenBehind.empty());
  EXPECT_TRUE(screenBehind.front());  // the menu left before it was drawn locally
  ASSERT_FALSE(console.frames.empty());
  const FrameConsole::Frame& first = console.frames.front();
  EXPECT_EQ(first.callerWrites, 1);
  EXPECT_EQ(first.row3.substr(4, 13), "The main menu");
  EXPECT_EQ(first.row24.substr(0, 2), "3 ");
  EXPECT_EQ(door.output().callerScreen().Cells(), h.caller.screen().Cells());
  EXPECT_EQ(door.screen().At(3, 5).attr, (Attribute{14, 1, false}));
}

class ScreensReadMidOutput : public IoTest {
 protected:
  // The copy of the caller's screen is what the caller's terminal shows;
  // rows 1 to 23 of the local screen show the same.
  void ExpectBothScreensShowWhatTheCallerSees(const char* when) {
    EXPECT_EQ(door.output().callerScreen().Cells(), callerScreen().Cells()) << when;
    EXPECT_EQ(door.output().callerScreen().CursorRow(), callerScreen().CursorRow()) << when;
    EXPECT_EQ(door.output().callerScreen().CursorCol(), callerScreen().CursorCol()) << when;
    if (!door.user().localDisplay) return;
    for (int row = 1; row <= 23; ++row)
      EXPECT_EQ(localScreen().RowText(row), callerScreen().RowText(row)) << when << " " << row;
  }
};

// No wait comes between these steps: each look at a screen is made while
// output is still on its way.
TEST_F(ScreensReadMidOutput, EveryLookSeesAllThatWasShownBeforeIt) {
  door.DoorPrint("before the clear", 10, 0, 0, 0, 2, 1, 0, 0, 0, 0);
  door.ClearScreen(0);  // the status line is drawn over the cleared screen
  door.DoorPrint("first line", 11, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(Cells(localScreen(), 24, 1, 2), "1 ");
  EXPECT_NE(localScreen().RowText(24).find("Mary Smith"), std::string::npos);
  ExpectBothScreensShowWhatTheCallerSees("after the clear");

  door.HandleSysopKey(key::kF9);  // the local display off
  EXPECT_EQ(localScreen().RowText(1), std::string(80, ' '));
  door.DoorPrint("while dark", 12, 0, 0, 0, 5, 7, 0, 0, 0, 0);
  ScreenCells copy;
  door.SaveScreen(copy, 0, 1);  // a chat's copy comes from the caller's screen
  EXPECT_EQ(copy, callerScreen().Cells());
  EXPECT_EQ(localScreen().RowText(5), std::string(80, ' '));
  ExpectBothScreensShowWhatTheCallerSees("display off");

  door.HandleSysopKey(key::kF9);  // on again: new output only
  EXPECT_EQ(Cells(localScreen(), 24, 1, 2), "1 ");
  door.DoorPrint("back on", 14, 0, 0, 0, 6, 1, 0, 0, 0, 0);
  EXPECT_EQ(Cells(localScreen(), 6, 1, 7), "back on");
  EXPECT_EQ(localScreen().At(6, 1).attr, (Attribute{14, 0, false}));
  EXPECT_EQ(localScreen().RowText(5), std::string(80, ' '));
  EXPECT_EQ(localScreen().CursorRow(), 6);
  EXPECT_EQ(localScreen().CursorCol(), 8);
  EXPECT_EQ(door.output().callerScreen().Cells(), callerScreen().Cells());
}

}  // namespace
}  // namespace soe::test
