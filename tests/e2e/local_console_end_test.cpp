// How `soe LOCAL` leaves the sysop's terminal (a tmux pane): however the
// run ends, the game's last screen stays with its status line whole, and
// the shell goes on on the line below it. A terminal smaller than the
// door's 80 x 25 is told so once and shows what fits.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

constexpr const char* kEnded = "soe ended ";

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The command the pane runs: the game, then a line of the shell's own.
std::string LocalRunThenEcho(const std::filesystem::path& dir) {
  return "cd " + ShellQuote(dir.string()) + " && env LANG=C.UTF-8 TERM=xterm " +
         ShellQuote(BuiltProgram("soe").string()) + " LOCAL; echo " + kEnded + "$?";
}

// The shell's line starts a line of its own, right below the status row
// that was the screen's last.
void ExpectShellBelowTheScreen(TmuxPane& pane, const std::string& lastStatusText,
                               const std::string& status) {
  ASSERT_TRUE(pane.WaitFor(kEnded + status)) << pane.Screen();
  const std::vector<std::string> lines = Lines(pane.Screen());
  size_t at = 0;
  while (at < lines.size() && lines[at].find(kEnded) == std::string::npos) ++at;
  ASSERT_LT(at, lines.size());
  EXPECT_EQ(lines[at], kEnded + status) << pane.Screen();
  ASSERT_GT(at, 0u);
  EXPECT_NE(lines[at - 1].find(lastStatusText), std::string::npos) << pane.Screen();
}

struct Ending {
  const char* name;
  const char* status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class LocalRunEndTest : public ::testing::TestWithParam<Ending> {};

TEST_P(LocalRunEndTest, LeavesTheShellBelowTheScreen) {
  if (!ProgramInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::string how = GetParam().name;
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  // A player file that cannot be read ends the run through the game's
  // error handler.
  if (how == "Error") std::filesystem::create_directory(dir / "player.dat");
  TmuxPane pane(dir.path(), LocalRunThenEcho(dir.path()));

  if (how == "Quit") {
    ASSERT_TRUE(pane.WaitFor("What name shall the bards sing?")) << pane.Screen();
    pane.Type("sir tmux");
    pane.Press("Enter");
    ASSERT_TRUE(pane.WaitFor("(Y/N)")) << pane.Screen();
    pane.Type("y");
    ASSERT_TRUE(pane.PressUntil("Enter", "What is thy will, knight?")) << pane.Screen();
    pane.Type("q");
  } else if (how == "SysopF8") {
    ASSERT_TRUE(pane.WaitFor("What name shall the bards sing?")) << pane.Screen();
    // A key that comes while the prompt is being set up is flushed with it.
    ASSERT_TRUE(pane.PressUntil("F8", kEnded)) << pane.Screen();
  }
  ExpectShellBelowTheScreen(pane, "HOME=Help", GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Endings, LocalRunEndTest,
                         ::testing::Values(Ending{"Quit", "0"}, Ending{"SysopF8", "0"},
                                           Ending{"Error", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalRunSmallTerminalTest, SaysSoOnceAndDrawsWhatFits) {
  if (!ProgramInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  TmuxPane pane(dir.path(), LocalRunThenEcho(dir.path()), 80, 24);

  ASSERT_TRUE(
      pane.WaitFor("The terminal is 80x24, less than 80x25: what does not fit is not shown."))
      << pane.Screen();
  // The next screen draws over the notice; the rows that fit are the
  // screen's own, from its top row to the status line's first.
  ASSERT_TRUE(pane.WaitFor("What name shall the bards sing?")) << pane.Screen();
  std::vector<std::string> lines = Lines(pane.Screen());
  ASSERT_EQ(lines.size(), 24u) << pane.Screen();
  EXPECT_EQ(lines[0].rfind("╔", 0), 0u) << pane.Screen();
  EXPECT_EQ(lines[23].rfind("1 (LOCAL) SysOp", 0), 0u) << pane.Screen();
  EXPECT_EQ(pane.Screen().find("less than 80x25"), std::string::npos) << pane.Screen();

  ASSERT_TRUE(pane.PressUntil("F8", kEnded)) << pane.Screen();
  ExpectShellBelowTheScreen(pane, "1 (LOCAL) SysOp", "0");
}

}  // namespace
}  // namespace soe::e2e
