/*
 * Runs ResetGame over a scratch game directory with scripted keys, then checks which files are
 * left, what the drawn frames showed and what remains on the screen. The fixture fills the
 * directory before each test, and a test queues its keys before calling Reset, because the reset
 * reads its answer from that script. The frames catch text that is blanked again after the pause,
 * while the screen holds only the final state.
 */
#include "maint/game_reset.h"

#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "platform/shared_file.h"
#include "tests/maint/maint_fixture.h"

namespace soe::test {
namespace {

namespace fs = std::filesystem;

class GameReset : public MaintFixture, public testing::Test {
 protected:
  // MaintFixture is the first base, so dir and its MAIL directory exist before these writes. NOTES
  // and m1.tmp are there to show that a yes clears mail files whatever their ending.
  GameReset() {
    dir.Write("player.dat", "players");
    dir.Write("umn.dat", " 4 \r\n");
    dir.Write("knights.dat", "knights");
    dir.Write("ANSI/main.ans", "art");
    dir.Write("MAIL/m1.dat", "mail");
    dir.Write("MAIL/m1.tmp", "copy");
    dir.Write("MAIL/NOTES", "no dot in this name");
  }
  void Reset() { ResetGame(context, output, console); }
  bool GameFilesKept() const {
    return dir.Exists("player.dat") && dir.Exists("umn.dat") && dir.Exists("MAIL/m1.dat") &&
           dir.Exists("MAIL/NOTES");
  }

  LocalScreen screen;
  RecordingConsole console;
  // Declared after screen and console: members are built in declaration order, and this one is
  // built from both.
  ScreenOutput output{screen, console};
};

TEST_F(GameReset, AsksBelowTheMenuInItsColours) {
  console.PressText("n");
  Reset();
  const auto& asked = console.frames.front();
  // Frame rows and substr count from 0, AttributeIn from 1: asked[17] at offset 23 is row 18,
  // column 24.
  EXPECT_EQ(asked[17].substr(23, 32), "WARNING!  ALL DATA WILL BE LOST!");
  EXPECT_EQ(asked[18].substr(22, 34), "Reset & Delete current game? (Y/N)");
  EXPECT_EQ(console.AttributeIn(0, 18, 24), (Attribute{12, 0, false}));
  EXPECT_EQ(console.AttributeIn(0, 19, 23), (Attribute{15, 0, false}));
  EXPECT_EQ(console.AttributeIn(0, 19, 53), (Attribute{14, 0, false}));  // the Y
  EXPECT_EQ(console.AttributeIn(0, 19, 54), (Attribute{15, 0, false}));  // the /
}

TEST_F(GameReset, NoAfterIgnoredKeysKeepsEverything) {
  console.PressText("xq 1").Press(key::kEnter).Press(key::kF5).Press(key::kUp).PressText("n");
  Reset();
  EXPECT_TRUE(GameFilesKept());
  // The whole script was taken, so the ignored keys were read and passed over, not left waiting.
  EXPECT_TRUE(console.scriptDone());
  EXPECT_TRUE(console.AnyFrameShows(19, 23, "Reset & Delete current game? (Y/N)No"));
  EXPECT_FALSE(console.AnyFrameShows(19, 23, "Reset & Delete current game? (Y/N)Yes"));
  // After the pause the two rows are blank again.
  EXPECT_EQ(screen.RowText(18), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(19), std::string(80, ' '));
  EXPECT_DOUBLE_EQ(clock.slept(), 1.0);
}

TEST_F(GameReset, YesDeletesThePlayersTheCounterAndAllMail) {
  dir.Write("MAIL/sub/keep.txt", "a directory is not a mail file");
  console.PressText("Y");
  Reset();
  EXPECT_TRUE(console.AnyFrameShows(19, 23, "Reset & Delete current game? (Y/N)Yes"));
  EXPECT_FALSE(dir.Exists("player.dat"));
  EXPECT_FALSE(dir.Exists("umn.dat"));
  ASSERT_TRUE(fs::is_directory(dir / "MAIL"));
  for (const auto& entry : fs::directory_iterator(dir / "MAIL")) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
  EXPECT_TRUE(dir.Exists("knights.dat"));
  EXPECT_TRUE(dir.Exists("ANSI/main.ans"));
}

TEST_F(GameReset, YesWithNothingToDeleteCompletes) {
  fs::remove(dir / "player.dat");
  fs::remove(dir / "umn.dat");
  fs::remove_all(dir / "MAIL");
  fs::create_directory(dir / "MAIL");
  console.PressText("y");
  Reset();
  EXPECT_FALSE(dir.Exists("player.dat"));
  EXPECT_TRUE(fs::is_empty(dir / "MAIL"));
}

TEST_F(GameReset, MissingMailDirectoryStopsBeforeAnythingIsDeleted) {
  fs::remove_all(dir / "MAIL");
  console.PressText("y");
  try {
    Reset();
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_NE(std::string(e.what()).find("MAIL"), std::string::npos) << e.what();
  }
  // Both files are still there, so the missing directory was noticed before the first deletion.
  EXPECT_TRUE(dir.Exists("player.dat"));
  EXPECT_TRUE(dir.Exists("umn.dat"));
}

TEST_F(GameReset, RefusedWhileAPlayerIsInTheGame) {
  dir.Write("ONLINE/3.lck", "");
  dir.Write("ONLINE/4.lck", "");  // left by a node that ended: not held
  PresenceLock playing;
  ASSERT_TRUE(playing.Acquire(dir / "ONLINE" / "3.lck"));
  console.PressText("y");
  Reset();
  EXPECT_TRUE(GameFilesKept());
  EXPECT_FALSE(console.scriptDone());  // not even asked
  EXPECT_EQ(screen.RowText(18).substr(23, 32), "Refused: a player is in the game");

  playing.Release();
  // The y left unread by the refusal answers this one; the unheld 4.lck does not stand in the way.
  Reset();
  EXPECT_FALSE(dir.Exists("player.dat"));
}

}  // namespace
}  // namespace soe::test
