// The sysop monitor with real programs: a telnet caller reaches soe through
// the test launcher (no local terminal, as under a Linux BBS), and the
// sysop attaches `soewatch 1` in a tmux pane of its own. The sysop sees the
// caller's screen with the status line, gives time with the arrow key,
// runs a shell, chats with the caller and detaches; the caller plays on and
// quits, and the node's socket is gone afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>
#include <thread>

#include "tests/e2e/e2e_support.h"
#include "tests/support/other_user.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

// The minutes left on the status line's second row (after "HOME=Help").
std::optional<int> MinutesLeftShown(const std::string& screen) {
  std::stringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    const size_t help = line.find("HOME=Help");
    if (help == std::string::npos) continue;
    std::stringstream rest(line.substr(help + 9));
    int minutes = 0;
    if (rest >> minutes) return minutes;
  }
  return std::nullopt;
}

TEST(SysopMonitor, SysopWatchesChatsAndDetachesWhileTheCallerPlaysOn) {
  if (!ProgramInstalled("tmux") || !ProgramInstalled("telnet"))
    GTEST_SKIP() << "tmux or telnet is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  SpawnOptions launch;
  launch.argv = {BuiltProgram("e2e_launcher").string(), BuiltProgram("soe").string(),
                 dir.path().string(), "Walt Watched"};
  launch.stdoutPipe = true;
  launch.environment = {"SOE_CHARSET=utf8"};
  ChildProcess launcher(launch);
  const auto portLine = launcher.ReadLine(After(kScreenWait));
  ASSERT_TRUE(portLine && portLine->rfind("PORT ", 0) == 0) << portLine.value_or("(nothing)");

  TmuxPane caller(dir.path(),
                  "exec env LANG=C.UTF-8 TERM=ansi telnet 127.0.0.1 " + portLine->substr(5));
  // The opening screen stays a few seconds, then the log-in asks for a name.
  ASSERT_TRUE(caller.WaitFor("What name shall the bards sing?")) << caller.Screen();

  // The node's socket: the owner's alone.
  struct stat socketInfo {};
  ASSERT_EQ(::lstat((dir / "node1.console").c_str(), &socketInfo), 0);
  EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));
  EXPECT_EQ(socketInfo.st_mode & 0777, 0600u);

  const std::filesystem::path sysopDir = dir / "sysop";  // its own tmux server
  std::filesystem::create_directories(sysopDir);
  // The shell stays after soewatch so that its last words stay on the pane.
  TmuxPane sysop(sysopDir, "env LANG=C.UTF-8 TERM=xterm " +
                               ShellQuote(BuiltProgram("soewatch").string()) + " -d " +
                               ShellQuote(dir.path().string()) +
                               " 1; echo \"soewatch ended: $?\"; exec cat >/dev/null");
  ASSERT_TRUE(sysop.WaitFor("HOME=Help")) << sysop.Screen();
  std::string screen = sysop.Screen();
  EXPECT_NE(screen.find("What name shall the bards sing?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Walt Watched"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Sagas v2.1"), std::string::npos) << screen;
  EXPECT_EQ(caller.Screen().find("Sagas v2.1"), std::string::npos)
      << "the status line is the sysop's";

  // Up arrow: five more minutes for the caller (a minute may pass meanwhile).
  const auto before = MinutesLeftShown(screen);
  ASSERT_TRUE(before.has_value()) << screen;
  sysop.Press("Up");
  std::optional<int> after;
  for (const Deadline end = After(kScreenWait); std::chrono::steady_clock::now() < end;) {
    after = MinutesLeftShown(sysop.Screen());
    if (after == *before + 5 || after == *before + 4) break;
    std::this_thread::sleep_for(milliseconds(40));  // polling the pane
  }
  EXPECT_TRUE(after == *before + 5 || after == *before + 4) << sysop.Screen();

  // F5: the sysop's shell runs on a terminal of its own, relayed to soewatch,
  // while the caller is told to wait.
  sysop.Press("F5");
  ASSERT_TRUE(caller.WaitFor("Sysop has exited to DOS ...")) << caller.Screen();
  sysop.Type("echo shell-$((6*7)) on $(tty)");
  sysop.Press("Enter");
  ASSERT_TRUE(sysop.WaitFor("shell-42 on /dev/pts/")) << sysop.Screen();
  sysop.Type("exit");
  sysop.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("I'm back. Thanks for waiting!")) << caller.Screen();
  ASSERT_TRUE(sysop.WaitFor("I'm back. Thanks for waiting!")) << sysop.Screen();
  sysop.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("What name shall the bards sing?")) << caller.Screen();

  // F10: a chat both sides see; only the sysop's ESC ends it.
  sysop.Press("F10");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT active at")) << caller.Screen();
  sysop.Type("hail knight");
  sysop.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("hail knight")) << caller.Screen();
  caller.Type("hail sysop");
  caller.Press("Enter");
  ASSERT_TRUE(sysop.WaitFor("hail sysop")) << sysop.Screen();
  sysop.Press("Escape");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT ended at")) << caller.Screen();
  ASSERT_TRUE(sysop.WaitFor("Sysop CHAT ended at")) << sysop.Screen();
  sysop.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("What name shall the bards sing?")) << caller.Screen();
  EXPECT_EQ(caller.Screen().find("hail knight"), std::string::npos)
      << "the screen is as before the chat";

  // Ctrl-] detaches; the game goes on.
  sysop.Press("C-]");
  ASSERT_TRUE(sysop.WaitFor("soewatch ended: 0")) << sysop.Screen();
  EXPECT_NE(sysop.Screen().find("detached from node 1; the game goes on."), std::string::npos)
      << sysop.Screen();

  caller.Type("sir watched");
  caller.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("Sir Watched is the name you want? (Y/N)")) << caller.Screen();
  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor("(Any Key to Continue)")) << caller.Screen();
  caller.Press("Enter");
  ASSERT_TRUE(caller.WaitFor("What is thy will, knight?")) << caller.Screen();
  caller.Type("q");
  ASSERT_TRUE(caller.WaitFor("Connection closed by foreign host.")) << caller.Screen();
  EXPECT_EQ(launcher.ReadLine(After(kScreenWait)).value_or(""), "CALLER CONNECTED");
  EXPECT_EQ(launcher.ReadLine(After(kScreenWait)).value_or("(nothing)"), "LAUNCHER OK")
      << ReadFileBytes(dir / "soe.out");
  EXPECT_EQ(launcher.WaitForExit(After(kScreenWait)), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "node1.console"));
}

// Another user of the machine binds node1.console first in a game
// directory everyone may write. The real node does not touch that socket,
// and says on standard error and in LINTEL.ERR that it runs without its
// monitor, instead of going without it in silence.
TEST(SysopMonitor, NodeWhoseNameAnotherUserTookSaysSo) {
  if (const auto why = test::WhyNoOtherUser()) GTEST_SKIP() << *why;
  if (!ProgramInstalled("socat")) GTEST_SKIP() << "socat is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  dir.Write("DOOR.SYS", SerialCallerDoorSys());
  dir.Write("NODE1.CFG", (dir / "DOOR.SYS").string() + "\r\nSagas Test BBS\r\nTest\r\nSysop\r\n");
  test::OtherUserProgram impostor(
      {"socat", "-d", "-d", "UNIX-LISTEN:" + (dir / "node1.console").string(), "OPEN:/dev/null"});
  ASSERT_TRUE(impostor.WaitForError("listening on")) << "the impostor's socat did not start";

  // "/FD" on a standard input that ends at once: the call starts and ends.
  SpawnOptions door;
  door.argv = {BuiltProgram("soe").string(), "NODE1.CFG", "/FD"};
  door.cwd = dir.path();
  door.stdoutFile = dir / "soe.out";
  door.environment = {"SOE_CONSOLE="};
  ChildProcess soe(door);
  ASSERT_TRUE(soe.WaitForExit(After(kScreenWait)).has_value()) << ReadFileBytes(dir / "soe.out");

  const std::string said = ReadFileBytes(dir / "soe.out");
  const std::string expected =
      "node1.console is taken by a socket of uid 65534, not this node's; node 1 runs without its "
      "monitor";
  EXPECT_NE(said.find("soe: " + expected), std::string::npos) << said;
  const std::string log = ReadFileBytes(dir / "LINTEL.ERR");
  EXPECT_EQ(log.rfind("Lintel: " + expected, 0), 0u) << log;
  struct stat socketInfo {};
  ASSERT_EQ(::lstat((dir / "node1.console").c_str(), &socketInfo), 0);
  EXPECT_EQ(socketInfo.st_uid, test::kOtherUid) << "the other user's socket is left alone";
}

}  // namespace
}  // namespace soe::e2e
