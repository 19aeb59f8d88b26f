// The player editor behind the menu's "Future" item and the W key's list
// of who is playing, driven by the sysop's scripted keys; the screen and
// the bytes of player.dat are taken at every frame drawn.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "game/records/presence_file.h"
#include "maint/maint_menu.h"
#include "tests/maint/editor_fixture.h"

namespace soe::test {
namespace {

constexpr int kMessageRow = 22;

// Also keeps the player file as it was at every frame.
class FileWatchingConsole : public RecordingConsole {
 public:
  explicit FileWatchingConsole(const ScratchDir& dir) : dir_(dir) {}
  void Present(const LocalScreen& screen) override {
    RecordingConsole::Present(screen);
    files.push_back(PlayerFileBytes(dir_));
    if (onPresent) onPresent(screen);
  }
  std::function<void(const LocalScreen&)> onPresent;
  // The first frame whose `row` starts at `col` with `text`.
  std::optional<size_t> FrameShowing(int row, int col, std::string_view text) const {
    for (size_t f = 0; f < frames.size(); ++f) {
      if (frames[f][row - 1].compare(col - 1, text.size(), text) == 0) return f;
    }
    return std::nullopt;
  }
  std::optional<size_t> LastFrameShowing(int row, int col, std::string_view text) const {
    for (size_t f = frames.size(); f-- > 0;) {
      if (frames[f][row - 1].compare(col - 1, text.size(), text) == 0) return f;
    }
    return std::nullopt;
  }
  std::vector<std::vector<uint8_t>> files;

 private:
  const ScratchDir& dir_;
};

class PlayerEditorScreen : public MaintFixture, public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / kPresenceDirName);
    WritePlayers(dir, ThreePlayers());
  }
  // The menu over the scripted keys, then back to the menu and out by
  // "Quit Config" (Esc from the record and the list, Up from "Future").
  void Run() {
    console.Press(key::kEscape).Press(key::kEscape).Press(key::kUp).Press(key::kEnter);
    RunMaintMenu(context, screen, console);
    ASSERT_TRUE(console.scriptDone());
  }
  // Opens Lady Ann's record: the editor, the second player, Enter.
  void OpenLadyAnn() { console.Press(key::kEnter).Press(key::kDown).Press(key::kEnter); }
  void Type(std::string_view text) { console.PressText(text).Press(key::kEnter); }

  LocalScreen screen;
  FileWatchingConsole console{dir};
};

TEST_F(PlayerEditorScreen, ChangesAFieldAndRefusesAValueOutsideItsLimits) {
  OpenLadyAnn();
  console.Press(key::kDown).Press(key::kDown).Press(key::kDown);  // Health
  console.Press(key::kEnter);
  Type("77");
  console.Press(key::kEnter);
  Type("101");
  Run();
  auto expected = ThreePlayers();
  PutInt16(expected[1], kHealthAt, 77);
  const auto changed = console.FrameShowing(kMessageRow, 3, "Health changed from 57 to 77.");
  ASSERT_TRUE(changed);
  EXPECT_EQ(console.files[*changed], Concat(expected));
  const std::string& healthRow = console.frames[*changed][10];
  EXPECT_EQ(healthRow.substr(9, 26), " Health                77 ");
  EXPECT_EQ(healthRow.substr(45, 8), "0 to 100");
  const auto refused = console.FrameShowing(
      kMessageRow, 3, "Health must be 0 to 100, not \"101\"; nothing was changed");
  ASSERT_TRUE(refused);
  EXPECT_EQ(console.files[*refused], Concat(expected));
  EXPECT_EQ(PlayerFileBytes(dir), Concat(expected));
  // The list read again from the file shows the change.
  const auto list = console.LastFrameShowing(7, 1, "    7  Lady Ann ");
  ASSERT_TRUE(list);
  EXPECT_GT(*list, *refused);
  EXPECT_EQ(console.frames[*list][6].substr(56, 8), "      77");
}

TEST_F(PlayerEditorScreen, TheEditorOpensOnFutureAndEscLeavesTheMenuAsItWas) {
  auto players = ThreePlayers();
  PutText(players[2], kAliasAt, 18, "Bob\x1b[2J");  // bytes of a shared file steer nothing
  players[2][kDeadAt] = '\0';
  WritePlayers(dir, players);
  console.Press(key::kEnter);
  Run();
  EXPECT_EQ(console.frames[1][1].substr(21, 33), "Sagas of Eld v2.1 - Player Editor");
  EXPECT_EQ(console.frames[1][4].substr(0, 22), "  No.  Alias          ");
  EXPECT_EQ(console.frames[1][5].substr(0, 20), "    3  Sir Lancelot ");
  EXPECT_EQ(console.AttributeIn(1, 6, 10), (Attribute{11, 3, false}));  // the highlight
  EXPECT_EQ(console.frames[1][7].substr(0, 25), "    9  Bob?[2J           ");
  EXPECT_EQ(console.frames[1][7].substr(65, 2), " ?");  // the dead flag
  // Esc from the list draws the menu again, as it was at first.
  const auto menu = console.FrameShowing(11, 26, "          Future            ");
  ASSERT_TRUE(menu);
  size_t back = 2;
  while (back < console.cells.size() && console.cells[back] != console.cells.front()) ++back;
  EXPECT_LT(back, console.cells.size()) << "the menu was not drawn again";
  EXPECT_EQ(PlayerFileBytes(dir), Concat(players));
}

TEST_F(PlayerEditorScreen, RetiresAfterYesOnly) {
  dir.Write("MAIL/m7.dat", "for Lady Ann\r\n");
  OpenLadyAnn();
  console.PressText("rn");  // asked, and declined
  console.PressText("Ry");
  console.Press(key::kEscape);  // only the list is left to leave
  console.Press(key::kUp).Press(key::kEnter);
  RunMaintMenu(context, screen, console);
  const auto declined = console.FrameShowing(kMessageRow, 3, "Lady Ann was not retired.");
  ASSERT_TRUE(declined);
  EXPECT_EQ(console.files[*declined], Concat(ThreePlayers()));
  const auto retired = console.FrameShowing(kMessageRow, 3, "Lady Ann retired.");
  ASSERT_TRUE(retired);
  const auto players = ThreePlayers();
  EXPECT_EQ(console.files[*retired], Concat({players[0], players[2]}));
  EXPECT_EQ(console.frames[*retired][6].substr(0, 12), "    9  Bob  ");
  EXPECT_FALSE(dir.Exists("MAIL/m7.dat"));
}

TEST_F(PlayerEditorScreen, APlayerInTheGameIsMarkedAndItsChangesRefused) {
  PresenceLock ladyAnn;
  ASSERT_TRUE(ladyAnn.Acquire(PresencePath(dir.path(), 7)));
  OpenLadyAnn();
  console.Press(key::kEnter);
  Type("5");
  console.PressText("ry");
  Run();
  EXPECT_TRUE(console.AnyFrameShows(7, 70, "in the game"));
  EXPECT_TRUE(console.AnyFrameShows(6, 3, "In the game now"));
  const auto refused =
      console.FrameShowing(kMessageRow, 3, "Lady Ann is in the game now; nothing was changed");
  ASSERT_TRUE(refused);
  EXPECT_EQ(PlayerFileBytes(dir), Concat(ThreePlayers()));
}

// A node that holds player.dat past every retry: the change is not done,
// says so, and the editor goes on.
TEST_F(PlayerEditorScreen, AFileHeldByANodeIsReportedAndTheEditorGoesOn) {
  std::optional<SharedFile> node;
  console.onPresent = [&](const LocalScreen& shown) {
    // Taken once her record is on the screen.
    if (!node && shown.RowText(8).substr(10, 4) == "Gold")
      node = SharedFile::Open(dir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                              SharedFile::Lock::kExclusive, SharedFile::Create::kNo, ShareRetry{0},
                              clock);
  };
  OpenLadyAnn();
  console.Press(key::kEnter);
  Type("5");
  Run();
  ASSERT_TRUE(node);
  const auto failed = console.FrameShowing(kMessageRow, 3, "Not done: ");
  ASSERT_TRUE(failed);
  EXPECT_NE(console.frames[*failed][kMessageRow - 1].find("locked by another node"),
            std::string::npos);
  EXPECT_EQ(PlayerFileBytes(dir), Concat(ThreePlayers()));
}

// A node's battle writes her record while the sysop looks at it: the
// sysop's change goes onto the record as the file holds it then.
TEST_F(PlayerEditorScreen, AChangeKeepsWhatANodeWroteMeanwhile) {
  auto inBattle = ThreePlayers();
  PutInt32(inBattle[1], kExperienceAt, 123456);
  bool written = false;
  console.onPresent = [&](const LocalScreen& shown) {
    if (!written && shown.RowText(8).substr(10, 4) == "Gold") {
      WritePlayers(dir, inBattle);
      written = true;
    }
  };
  OpenLadyAnn();
  console.Press(key::kEnter);
  Type("5000");
  Run();
  PutInt32(inBattle[1], kGoldAt, 5000);
  EXPECT_EQ(PlayerFileBytes(dir), Concat(inBattle));
  // The screen shows the record as it is now.
  EXPECT_TRUE(console.AnyFrameShows(9, 11, "Experience            123456"));
}

TEST_F(PlayerEditorScreen, FindNarrowsTheListAndAnEmptyFindShowsEveryone) {
  console.Press(key::kEnter).PressText("f");
  Type("BO");
  console.PressText("f");
  Type("");
  console.Press(key::kEscape).Press(key::kUp).Press(key::kEnter);
  RunMaintMenu(context, screen, console);
  const auto found = console.FrameShowing(21, 3, "Find: BO");
  ASSERT_TRUE(found);
  EXPECT_EQ(console.frames[*found][5].substr(0, 12), "    9  Bob  ");
  EXPECT_EQ(console.frames[*found][6], std::string(80, ' '));
  // After the empty find: everyone again, and no find shown.
  const auto again = console.LastFrameShowing(8, 1, "    9  Bob  ");
  ASSERT_TRUE(again);
  EXPECT_GT(*again, *found);
  EXPECT_EQ(console.frames[*again][20], std::string(80, ' '));
}

TEST_F(PlayerEditorScreen, WShowsWhoIsPlayingUntilAnyKey) {
  PresenceLock ladyAnn;
  ASSERT_TRUE(ladyAnn.Acquire(PresencePath(dir.path(), 7)));
  ASSERT_TRUE(ladyAnn.Label(PresenceLabel(4)));
  console.PressText("wx").Press(key::kUp).Press(key::kEnter);
  RunMaintMenu(context, screen, console);
  EXPECT_EQ(console.frames[1][4].substr(2, 12), "Node  Player");
  EXPECT_EQ(console.frames[1][5].substr(2, 25), "   4  Lady Ann (player 7)");
  EXPECT_EQ(console.cells[2], console.cells.front());  // the menu again
}

}  // namespace
}  // namespace soe::test
