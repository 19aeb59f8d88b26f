// tools/play_as.sh, which `make play NAME=... NODE=...` runs: a second
// character on the sysop's own terminal, from a drop file written for
// that caller, on the node asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

// Builds one shell command line. The name is quoted here, so "Lady Ann" stays one argument and an
// empty name is still passed as one; the node goes in bare, so a caller with an unusual node must
// quote it first.
std::string PlayAs(const std::filesystem::path& dir, const std::string& name,
                   const std::string& node) {
  return ShellQuote((std::filesystem::path(SOE_SOURCE_DIR) / "tools" / "play_as.sh").string()) +
         " " + ShellQuote(dir.string()) + " " + ShellQuote(BuiltProgram("soe").string()) + " " +
         ShellQuote(name) + " " + node;
}

TEST(PlayAs, StartsTheGameForAnotherCallerOnTheirNode) {
  if (!ProgramInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  TmuxPane pane(dir.path(), "env LANG=C.UTF-8 TERM=xterm " + PlayAs(dir.path(), "Lady Ann", "3"));

  ASSERT_TRUE(pane.WaitFor("3 (LOCAL) Lady Ann")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("What name shall the bards sing?")) << pane.Screen();
  pane.Type("lady ann");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitFor("(Y/N)")) << pane.Screen();
  pane.Type("y");
  ASSERT_TRUE(pane.PressUntil("Enter", "What is thy will, knight?")) << pane.Screen();
  pane.Type("q");
  // The exit comes before the files are read, because the record is marked out of the game and the
  // drop file written back only as the run ends. A wait that times out holds no value and fails
  // here too.
  ASSERT_EQ(pane.WaitForExit(), 0) << pane.Screen();

  const auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].UserName, "Lady Ann");
  EXPECT_EQ(players[0].Alias, "Lady Ann");
  EXPECT_EQ(players[0].Online, 'N');
  // The drop file was the door's: read at the start, written back at the end.
  const std::vector<std::string> doorSys = CrLfLines(ReadFileBytes(dir / "node3" / "DOOR.SYS"));
  ASSERT_EQ(doorSys.size(), 52u);
  // Indexes count from 0: the fourth line holds the node and the tenth the caller's name.
  EXPECT_EQ(doorSys[3], "3");
  EXPECT_EQ(doorSys[9], "Lady Ann");
  EXPECT_EQ(ReadFileBytes(dir / "NODE3.CFG"), "node3/DOOR.SYS\r\nLocal\r\nLocal\r\nSysop\r\n");
}

TEST(PlayAs, RefusesANodeOrNameItCannotWrite) {
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  // Each pair strains one argument: node 0 and a word as node with a name the test above plays
  // under, then an empty and a 31-letter name with node 2.
  for (const auto& [name, node] : {std::pair<std::string, std::string>{"Lady Ann", "0"},
                                   {"Lady Ann", "two"},
                                   {"", "2"},
                                   {std::string(31, 'a'), "2"}}) {
    // Starts at a value that cannot pass for the expected 2 if no status is stored.
    int status = -1;
    RunToEnd({"/bin/sh", "-c", PlayAs(dir.path(), name, ShellQuote(node)) + " 2>&1"}, &status);
    EXPECT_EQ(status, 2) << name << " " << node;
  }
  // All four runs share the directory, so one look at the end shows that none left a player file.
  EXPECT_FALSE(std::filesystem::exists(dir / "player.dat"));
}

}  // namespace
}  // namespace soe::e2e
