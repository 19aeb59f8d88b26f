// The caller's line is never the local console, however the BBS names it.
// A pty pair is the line: the test holds the master side as the caller's
// terminal, and soe runs in a session of its own whose standard input,
// output, error and controlling terminal are the slave side, as a BBS
// started by getty runs a door. The caller sends long runs of text mixed
// with the sysop's keys (F3 to F10, Home, the arrows): none of them may
// open a shell, end the call, start a chat or change the caller's time or
// level, the status line must never reach the caller, and the game must
// still play to the end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

// What the BBS's caller sends as a sysop would press them locally.
const std::vector<std::string> kSysopKeys = {
    "\x1bOR",  "\x1bOS", "\x1b[15~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~",
    "\x1b[[E", "\x1b[A", "\x1b[B",   "\x1b[C",   "\x1b[D",   "\x1b[H",   "\x1b[1~"};

// A few thousand harmless bytes, then every sysop key; several times over.
std::string Attack() {
  std::string bytes;
  for (int round = 0; round < 4; ++round) {
    bytes += std::string(1500, 'x');
    for (const auto& key : kSysopKeys) bytes += key;
  }
  return bytes;
}

class PtyLine {
 public:
  PtyLine() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      slavePath_ = ptsname(master_);
    // Held open so that the caller's side reads nothing but waits until the
    // door has the line.
    if (!slavePath_.empty()) slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PtyLine() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;
  bool ok() const { return slave_ >= 0; }
  // The caller's side; the caller takes it over.
  int TakeMaster() { return std::exchange(master_, -1); }
  const std::filesystem::path& slavePath() const { return slavePath_; }

 private:
  int master_;
  int slave_ = -1;
  std::filesystem::path slavePath_;
};

struct LineCase {
  const char* name;
  std::vector<std::string> extraArgs;
  // SOE_COM1 is the line itself (the getty-style serial hand-over).
  bool comPortIsTheLine;
  const char* consoleVariable;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CallerLine : public testing::TestWithParam<LineCase> {};

TEST_P(CallerLine, SysopKeysFromTheCallerDoNothingAndTheGamePlaysOn) {
  const LineCase& c = GetParam();
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  dir.Write("DOOR.SYS", SerialCallerDoorSys());
  dir.Write("NODE1.CFG", (dir / "DOOR.SYS").string() + "\r\nSagas Test BBS\r\nTest\r\nSysop\r\n");
  // A shell started by F5 leaves its mark.
  dir.Write("shell.sh", "#!/bin/sh\ntouch " + ShellQuote((dir / "shell-ran").string()) + "\n");
  ASSERT_EQ(chmod((dir / "shell.sh").c_str(), 0700), 0);

  PtyLine line;
  ASSERT_TRUE(line.ok());
  SerialCaller caller(line.TakeMaster());
  SpawnOptions door;
  door.argv = {BuiltProgram("soe").string(), "NODE1.CFG"};
  door.argv.insert(door.argv.end(), c.extraArgs.begin(), c.extraArgs.end());
  door.cwd = dir.path();
  door.terminal = line.slavePath();
  door.environment = {"SHELL=" + (dir / "shell.sh").string(),
                      std::string("SOE_CONSOLE=") + c.consoleVariable, "SOE_CHARSET="};
  if (c.comPortIsTheLine) door.environment.push_back("SOE_COM1=" + line.slavePath().string());
  ChildProcess soe(door);

  ASSERT_TRUE(caller.WaitFor("What name shall the bards sing?")) << caller.Screen();
  caller.Type(Attack() + "\r");
  ASSERT_TRUE(caller.WaitFor("Xxxxxxxxxxxxxxxxxx is the name you want? (Y/N)")) << caller.Screen();
  caller.Type("n");
  caller.Type("galahad\r");
  ASSERT_TRUE(caller.WaitFor("Galahad is the name you want? (Y/N)")) << caller.Screen();
  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor("(Any Key to Continue)")) << caller.Screen();
  ASSERT_TRUE(caller.TypeUntil("\r", "What is thy will, knight?")) << caller.Screen();
  caller.Type("q");
  const auto status = soe.WaitForExit(After(kScreenWait));
  ASSERT_TRUE(status.has_value()) << caller.Screen();
  EXPECT_EQ(*status, 0) << caller.Screen();

  // Nothing of the sysop's reached the caller: no status or help line, no
  // chat, no shell, no end of the call before the caller quit.
  for (const char* sysopText :
       {"HOME=Help", "Times On=", "F5=Shell", "Sysop CHAT", "exited to DOS", "Sagas v2.1"})
    EXPECT_EQ(caller.received().find(sysopText), std::string::npos) << sysopText;
  EXPECT_FALSE(std::filesystem::exists(dir / "shell-ran")) << "a shell ran";
  const auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Alias, "Galahad");
  EXPECT_EQ(players[0].Online, 'N');
  // The arrows changed neither the level nor the time the BBS gets back.
  const auto written = CrLfLines(ReadFileBytes(dir / "DOOR.SYS"));
  ASSERT_GE(written.size(), 19u);
  EXPECT_EQ(written[14], "110");
  const int minutesLeft = std::atoi(written[18].c_str());
  EXPECT_GE(minutesLeft, 58);
  EXPECT_LE(minutesLeft, 60);
}

INSTANTIATE_TEST_SUITE_P(
    HandOvers, CallerLine,
    testing::Values(
        // soe NODE1.CFG from getty: COM1 and standard input are one tty.
        LineCase{"GettyStyleSerialPort", {}, true, ""},
        // "/FD" on standard input, and the console named as the program's
        // controlling terminal, which is that same line.
        LineCase{"FossilOnStdioWithConsoleDevTty", {"/FD"}, false, "/dev/tty"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soe::e2e
