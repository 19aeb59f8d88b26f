/*
 * Drives RunMaintMenu with scripted keys and checks the frames it drew, the screen it left and,
 * for the actions, the files in the game directory. A test queues its keys first and then calls
 * Run, which by default adds the keys that quit, since the menu goes on reading until it is told
 * to stop. Frame 0 is the menu before any key, and in the navigation tests frame n shows the state
 * after the nth key.
 */
#include "maint/maint_menu.h"

#include <gtest/gtest.h>

#include "tests/maint/maint_fixture.h"

namespace soe::test {
namespace {

constexpr Attribute kItem{15, 1, false};
constexpr Attribute kHighlight{11, 3, false};

class MaintMenu : public MaintFixture, public testing::Test {
 protected:
  // Runs the menu over the scripted keys, then Up (from Future: onto
  // "Quit Config") and Enter, unless the script quits itself.
  void Run(bool appendQuit = true) {
    // Up wraps from the first item to the last, so this quits only from Future; a test that ends
    // elsewhere must steer back or pass false.
    if (appendQuit) console.Press(key::kUp).Press(key::kEnter);
    RunMaintMenu(context, screen, console);
  }
  std::string Item(size_t frame, int row) const {
    // Columns 26 to 53, the 28 between the side borders of the box at 25 and 54.
    return console.frames.at(frame)[row - 1].substr(25, 28);
  }
  size_t LastFrame() const { return console.frames.size() - 1; }

  LocalScreen screen;
  RecordingConsole console;
};

TEST_F(MaintMenu, DrawsThePanelTheBoxAndTheItems) {
  Run();
  const auto& first = console.frames.front();
  // Line characters of code page 437, one byte per cell, so a substr offset is the column less
  // one.
  EXPECT_EQ(first[0].substr(15, 48), "\xd5" + std::string(46, '\xcd') + "\xb8");
  EXPECT_EQ(console.AttributeIn(0, 1, 16), (Attribute{9, 1, false}));
  EXPECT_EQ(console.AttributeIn(0, 1, 63), (Attribute{0, 1, false}));
  EXPECT_EQ(first[2].substr(15, 48), "\xd4" + std::string(46, '\xcd') + "\xbe");
  EXPECT_EQ(console.AttributeIn(0, 3, 17), (Attribute{0, 1, false}));  // the shadow
  EXPECT_EQ(first[7].substr(24, 30), "\xda" + std::string(28, '\xc4') + "\xbf");
  EXPECT_EQ(first[9].substr(24, 30), "\xc3" + std::string(28, '\xc4') + "\xb4");
  EXPECT_EQ(first[15].substr(24, 30), "\xc0" + std::string(28, '\xc4') + "\xd9");
  EXPECT_EQ(console.AttributeIn(0, 16, 25), (Attribute{9, 1, false}));
  EXPECT_EQ(console.AttributeIn(0, 16, 26), (Attribute{0, 1, false}));
  EXPECT_EQ(first[8].substr(25, 24), "SAGAS of ELD Maintenance");
  EXPECT_EQ(console.AttributeIn(0, 9, 26), (Attribute{11, 1, false}));
  EXPECT_EQ(Item(0, 11), "          Future            ");
  EXPECT_EQ(Item(0, 12), "     Reset Current Game     ");
  EXPECT_EQ(Item(0, 13), "    Run Daily Maintenance   ");
  EXPECT_EQ(Item(0, 14), "         Quit Config        ");
  EXPECT_EQ(console.AttributeIn(0, 11, 26), kHighlight);
  EXPECT_EQ(console.AttributeIn(0, 12, 40), kItem);
}

TEST_F(MaintMenu, HighlightWrapsRoundAndFutureComesBackOneColumnRight) {
  console.Press(key::kUp);                  // Future -> Quit Config
  console.Press(key::kDown);                // Quit Config -> Future
  console.Press(key::kDown);                // Future -> Reset
  console.Press(key::kDown);                // Reset -> Maintenance
  // The Up that Run adds must start from Future: from Maintenance it would reach Reset, and Enter
  // would ask to delete the game.
  console.Press(key::kUp).Press(key::kUp);  // back on Future
  Run();
  EXPECT_EQ(console.AttributeIn(1, 14, 26), kHighlight);
  EXPECT_EQ(console.AttributeIn(1, 11, 26), kItem);
  EXPECT_EQ(Item(1, 11), "           Future           ");
  EXPECT_EQ(console.AttributeIn(2, 11, 26), kHighlight);
  EXPECT_EQ(Item(2, 11), "          Future            ");
  EXPECT_EQ(console.AttributeIn(2, 14, 26), kItem);
  EXPECT_EQ(Item(3, 11), "           Future           ");
  EXPECT_EQ(console.AttributeIn(3, 12, 26), kHighlight);
}

// Enter on "Future" opens the player editor (its own tests show it).
TEST_F(MaintMenu, OtherKeysChangeNothing) {
  console.PressText("x\x1b").Press(key::kF10).Press(key::kLeft);
  Run();
  // An ignored key still draws a frame, so 1 to 4 belong to x, Esc, F10 and Left; frame 5 already
  // shows Run's Up.
  for (size_t frame = 1; frame <= 4; ++frame) {
    EXPECT_EQ(console.cells.at(frame), console.cells.front()) << "frame " << frame;
  }
}

TEST_F(MaintMenu, MaintenanceRunsAgainOnTheNextEnter) {
  WritePlayers(dir, {Player(1, 0)});
  console.Press(key::kDown).Press(key::kDown).Press(key::kEnter).Press(key::kEnter);
  console.Press(key::kDown).Press(key::kEnter);  // Quit Config
  Run(false);
  // Two passes ran, each adding a day to the count: 0, 1, 2. The second Enter needs no Down, since
  // the highlight stays on the item.
  EXPECT_EQ(PlayerFileBytes(dir), Concat({Revived(Player(1, 0), 2)}));
  EXPECT_TRUE(console.AnyFrameShows(19, 28, "Maintenance complete..."));
  EXPECT_EQ(Item(LastFrame(), 13), "    Run Daily Maintenance   ");
}

TEST_F(MaintMenu, ResetThenBackInTheMenu) {
  dir.Write("player.dat", "x");
  console.Press(key::kDown).Press(key::kEnter).PressText("y");
  // Two Downs from Reset reach Quit Config, which holds only if the menu returns with the
  // highlight where it was.
  console.Press(key::kDown).Press(key::kDown).Press(key::kEnter);
  Run(false);
  EXPECT_FALSE(dir.Exists("player.dat"));
  EXPECT_EQ(console.AttributeIn(LastFrame(), 14, 26), kHighlight);
}

TEST_F(MaintMenu, QuitConfigLeavesItsLinesBelowTheBox) {
  Run();
  EXPECT_EQ(screen.RowText(20).substr(0, 19), "Thank you for keepi");
  EXPECT_EQ(screen.At(20, 1).attr, (Attribute{7, 0, false}));
  EXPECT_EQ(screen.CursorRow(), 21);
  EXPECT_EQ(screen.RowText(22), std::string(80, ' '));  // nothing under the prompt
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(console.scriptDone());
}

TEST_F(MaintMenu, EndsWhenTheConsoleGoesAway) {
  ScriptedConsole gone(false);
  // Returning at all is the check: a menu that kept waiting for a key would hang here.
  RunMaintMenu(context, screen, gone);
  SUCCEED();
}

}  // namespace
}  // namespace soe::test
