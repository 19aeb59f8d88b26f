/*
 * Checks how RunMaintProgram chooses between the unattended pass and the menu, and what it returns
 * and prints. The argument list picks the mode; for an unattended pass the terminal flag then
 * decides between plain lines on the output stream and frames on the console. A file system
 * failure and a missing terminal for the menu both end with 1.
 */
#include "maint/maint_program.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/maint/maint_fixture.h"

namespace soe::test {
namespace {

TEST(MaintCommandLine, OnlyTheWholeLineSlashMIsUnattended) {
  const struct {
    std::vector<std::string> args;
    bool unattended;
  } cases[] = {
      {{"/M"}, true},       {{"/m"}, true}, {{"  /M"}, true}, {{"", "/M"}, true},
      {{"/M", "x"}, false}, {{}, false},    {{"/MX"}, false}, {{"M"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets keep empty arguments visible in a failure: the fourth case prints as [][/M].
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(IsUnattendedCommandLine(c.args), c.unattended) << shown;
  }
}

class MaintProgram : public MaintFixture, public testing::Test {
 protected:
  int Run(std::vector<std::string> args, bool outIsTerminal = false) {
    return RunMaintProgram(args, context, console, {out, err, outIsTerminal});
  }
  RecordingConsole console;
  std::ostringstream out, err;
};

TEST_F(MaintProgram, UnattendedWithoutTerminalPrintsPlainLinesAndEndsWithZero) {
  WritePlayers(dir, {Player(1, 5)});
  EXPECT_EQ(Run({"/m"}), 0);
  EXPECT_NE(out.str().find("Maintenance complete...\n"), std::string::npos);
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(console.presents(), 0);
  // One pass ran: 5 days absent became 6.
  EXPECT_EQ(PlayerFileBytes(dir), Concat({Revived(Player(1, 5), 6)}));
}

TEST_F(MaintProgram, UnattendedOnATerminalDrawsOnTheConsole) {
  EXPECT_EQ(Run({"/M"}, true), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(console.AnyFrameShows(1, 1, "Sagas of Eld Maintenance..."));
}

TEST_F(MaintProgram, FileSystemErrorNamesTheFileAndEndsWithOne) {
  // MAIL is still empty, so a plain remove is enough.
  std::filesystem::remove(dir / "MAIL");
  WritePlayers(dir, {Player(1, 13)});
  EXPECT_EQ(Run({"/M"}), 1);
  EXPECT_EQ(err.str(), "soemaint: " + (dir / "MAIL").string() + ": No such file or directory\n");
}

TEST_F(MaintProgram, MenuNeedsATerminal) {
  ScriptedConsole none(false);
  EXPECT_EQ(RunMaintProgram({}, context, none, {out, err, false}), 1);
  EXPECT_NE(err.str().find("soemaint /M"), std::string::npos);
}

TEST_F(MaintProgram, AnyOtherCommandLineOpensTheMenu) {
  // /M followed by more text is not the unattended form, so these keys are needed to leave the
  // menu.
  console.Press(key::kUp).Press(key::kEnter);
  EXPECT_EQ(Run({"/M", "now"}), 0);
  EXPECT_TRUE(console.AnyFrameShows(14, 26, "         Quit Config        "));
  EXPECT_FALSE(dir.Exists("player.dat"));
}

}  // namespace
}  // namespace soe::test
