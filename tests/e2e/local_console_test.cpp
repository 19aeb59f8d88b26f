// `soe LOCAL` on a real terminal (a tmux pane): the sysop creates a
// character, reaches the main menu and quits; the pane shows the screens
// in UTF-8, the terminal is handed back as it was found, and player.dat
// holds the new knight, no longer in the game.

#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

struct LocalRun {
  const char* name;
  const char* redirect;  // appended to the command line
};

void PrintTo(const LocalRun& run, std::ostream* out) { *out << run.name; }

class LocalConsoleTest : public ::testing::TestWithParam<LocalRun> {};

TEST_P(LocalConsoleTest, CreatesACharacterAndQuits) {
  if (!ProgramInstalled("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  // The terminal's mode before and after, as the sysop's shell sees it.
  const std::string command = "cd " + ShellQuote(dir.path().string()) +
                              " && stty -g > tty.before && env LANG=C.UTF-8 TERM=xterm " +
                              ShellQuote(BuiltProgram("soe").string()) + " LOCAL" +
                              GetParam().redirect + "; echo $? > soe.status; stty -g > tty.after";
  TmuxPane pane(dir.path(), command);

  // The opening screen, its CP437 frame and the status line of the sysop.
  ASSERT_TRUE(pane.WaitFor("a door game of knights, gold and glory")) << pane.Screen();
  std::string screen = pane.Screen();
  EXPECT_NE(screen.find("╔══╤═══"), std::string::npos) << screen;
  EXPECT_NE(screen.find("▄▀▀▀ ▄▀▀▄"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1 (LOCAL) SysOp"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Sagas v2.1"), std::string::npos) << screen;

  // The opening screen stands for a few seconds by itself.
  ASSERT_TRUE(pane.WaitFor("What name shall the bards sing?")) << pane.Screen();
  pane.Type("sir tmux");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitFor("Sir Tmux is the name you want? (Y/N)")) << pane.Screen();
  pane.Type("y");
  ASSERT_TRUE(pane.WaitFor("(Any Key to Continue)")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("Every day you have:"), std::string::npos);
  ASSERT_TRUE(pane.PressUntil("Enter", "What is thy will, knight?")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("│ (B) Battle another knight"), std::string::npos) << pane.Screen();

  // The sysop's keys, as the terminal sends them: Home shows the help on
  // the status rows, F4 turns the page bell on there, Home again brings
  // the status line back. The menu takes none of them as a choice.
  pane.Press("Home");
  ASSERT_TRUE(pane.WaitFor("F5=Shell  F7=Alarm[N]")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("↑ = Add Time"), std::string::npos) << pane.Screen();
  pane.Press("F4");
  ASSERT_TRUE(pane.WaitFor("F4=Page[Y]")) << pane.Screen();
  pane.Press("Home");
  ASSERT_TRUE(pane.WaitFor("HOME=Help")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("What is thy will, knight?"), std::string::npos) << pane.Screen();

  // In the game, the record says so.
  auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Online, 'Y');

  pane.Type("q");
  ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Screen();
  EXPECT_EQ(ReadFileBytes(dir / "soe.status"), "0\n");
  // The terminal is handed back in the mode it was found in.
  EXPECT_EQ(ReadFileBytes(dir / "tty.after"), ReadFileBytes(dir / "tty.before"));
  EXPECT_FALSE(ReadFileBytes(dir / "tty.before").empty());

  players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& knight = players[0];
  EXPECT_EQ(knight.UserName, "SysOp");
  EXPECT_EQ(knight.Alias, "Sir Tmux");
  EXPECT_EQ(knight.Level, 1);
  EXPECT_EQ(knight.Health, 100);
  EXPECT_EQ(knight.Dead, 'N');
  EXPECT_EQ(knight.Online, 'N');
  EXPECT_EQ(ReadFileBytes(dir / "player.dat").size(), kPlayerRecordSize);
}

// A local run is a local run whether or not standard input is the
// terminal: the console is the controlling terminal either way.
INSTANTIATE_TEST_SUITE_P(Terminals, LocalConsoleTest,
                         ::testing::Values(LocalRun{"StdinIsTheTerminal", ""},
                                           LocalRun{"StdinRedirected", " </dev/null"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soe::e2e
