// The local console on a real pseudo-terminal: the test holds the master
// side, as the sysop's terminal emulator would.
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/line_identity.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

using test::ScratchDir;

constexpr int kWaitMilliseconds = 5000;

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slavePath_ = ::ptsname(master_);
    // An open slave keeps the pty alive between the console's uses.
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave_, 0);
  }
  ~Pty() {
    ::close(slave_);
    ::close(master_);
  }
  const std::string& slavePath() const { return slavePath_; }
  int slave() const { return slave_; }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the console has drawn until `wanted` shows up (or the wait
  // runs out).
  std::string ReadUntil(std::string_view wanted) {
    while (drawn_.find(wanted) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, kWaitMilliseconds) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      drawn_.append(buffer, static_cast<size_t>(n));
    }
    return drawn_;
  }
  tcflag_t LocalFlags() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode.c_lflag;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string drawn_;
};

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMilliseconds) > 0;
}

std::unique_ptr<ConsoleTerminal> ConsoleOn(const Pty& pty, MapEnvironment env = {}) {
  env.Set("SOE_CONSOLE", pty.slavePath());
  return OpenLocalConsole(env, false);
}

// Waits for the console's terminal to have input, then reads a key.
int NextKey(ConsoleTerminal& console) {
  if (!console.InputBuffered()) WaitReadable(console.PollDescriptor());
  return console.ReadKey();
}

TEST(TerminalConsole, ReadsKeysFromTheNamedTerminalInRawMode) {
  Pty pty;
  auto console = ConsoleOn(pty);
  ASSERT_TRUE(console->Attached());
  EXPECT_EQ(console->ReadKey(), 0);
  EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO | ISIG), 0u);
  pty.Type("\x1b[19~q\x7f\r\x1bx");
  EXPECT_EQ(NextKey(*console), key::kF8);
  EXPECT_EQ(NextKey(*console), 'q');
  EXPECT_EQ(NextKey(*console), key::kBackspace);
  EXPECT_EQ(NextKey(*console), key::kEnter);
  EXPECT_EQ(NextKey(*console), key::kAltX);
  EXPECT_EQ(console->ReadKey(), 0);
}

TEST(TerminalConsole, LoneEscIsEscAfterTheShortWait) {
  Pty pty;
  auto console = ConsoleOn(pty);
  EXPECT_EQ(console->ReadKey(), 0);
  pty.Type("\x1b");
  EXPECT_EQ(NextKey(*console), key::kEscape);
}

TEST(TerminalConsole, RestoresTheTerminalModeWhenDestroyed) {
  Pty pty;
  const tcflag_t before = pty.LocalFlags();
  ASSERT_NE(before & ICANON, 0u);
  auto console = ConsoleOn(pty);
  console->ReadKey();
  ASSERT_NE(pty.LocalFlags(), before);
  console.reset();
  EXPECT_EQ(pty.LocalFlags(), before);
}

TEST(TerminalConsole, PresentDrawsTheScreenAsUtf8) {
  Pty pty;
  auto console = ConsoleOn(pty);
  LocalScreen screen;
  console->Present(screen);
  EXPECT_NE(pty.ReadUntil("\x1b[1;1H\x1b[?25h").find("\x1b[1;1H\x1b[?25h"), std::string::npos);
  screen.PutText(3, 5, "\xc9\xcd Menu", Attribute{14, 1, false});
  console->Present(screen);
  EXPECT_NE(pty.ReadUntil("\u2554\u2550 Menu").find("\x1b[3;5H\x1b[0;93;44m\u2554\u2550 Menu"),
            std::string::npos);
}

// A caller on the standard-input pty that the BBS made: once the link takes
// that descriptor, the console lets go of the terminal, and what the caller
// types there (F5, F8, F10) is the link's input, never a local key.
TEST(TerminalConsole, LetsGoOfTheTerminalTheCallerLinkTakes) {
  Pty pty;
  const tcflag_t before = pty.LocalFlags();
  auto console = ConsoleOn(pty);
  console->ReadKey();
  const int otherFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  console->ReleaseIfUsing(otherFd);
  EXPECT_TRUE(console->Attached());
  ::close(otherFd);

  console->ReleaseIfUsing(pty.slave());
  EXPECT_FALSE(console->Attached());
  EXPECT_EQ(console->PollDescriptor(), -1);
  EXPECT_EQ(pty.LocalFlags(), before);
  pty.Type("\x1b[15~\x1b[19~\x1b[21~\r");
  ASSERT_TRUE(WaitReadable(pty.slave()));
  EXPECT_EQ(console->ReadKey(), 0);
  EXPECT_FALSE(console->RunShell());
}

// The usual order: the link takes standard input at start-up, before any
// key is read; the terminal's mode is the link's to save and set.
TEST(TerminalConsole, ReleasedBeforeAnyKeyLeavesTheModeAlone) {
  Pty pty;
  auto console = ConsoleOn(pty);
  termios linkMode{};
  ::tcgetattr(pty.slave(), &linkMode);
  ::cfmakeraw(&linkMode);
  ::tcsetattr(pty.slave(), TCSANOW, &linkMode);
  const tcflag_t set = pty.LocalFlags();
  console->ReleaseIfUsing(pty.slave());
  EXPECT_FALSE(console->Attached());
  EXPECT_EQ(pty.LocalFlags(), set);
  // Not a byte went to the terminal: a probe written now is all there is.
  const std::string probe = "probe";
  ASSERT_EQ(::write(pty.slave(), probe.data(), probe.size()), ssize_t(probe.size()));
  EXPECT_EQ(pty.ReadUntil(probe), probe);
}

// A remote run whose console is another terminal: bytes from the caller's
// line never reach the console's decoder.
TEST(TerminalConsole, CallerBytesOnTheLinkAreNeverLocalKeys) {
  Pty sysop;
  Pty caller;
  auto console = ConsoleOn(sysop);
  caller.Type("\x1b[15~\x1b[19~\x1b[21~\x1b\r");
  ASSERT_TRUE(WaitReadable(caller.slave()));
  EXPECT_EQ(console->ReadKey(), 0);
  EXPECT_FALSE(console->InputBuffered());
  sysop.Type("k");
  EXPECT_EQ(NextKey(*console), 'k');
}

// The same terminal under another name (a link to it) is the same line;
// a pipe or a closed descriptor is none.
TEST(TerminalConsole, TellsTheCallersLineByWhatItIsNotByItsName) {
  ScratchDir dir;
  Pty pty;
  const auto alias = dir / "ttyCOM1";
  std::filesystem::create_symlink(pty.slavePath(), alias);
  const int viaLink = ::open(alias.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(viaLink, 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  Pty other;
  EXPECT_EQ(CompareLines(viaLink, pty.slave()), SameLine::kYes);
  EXPECT_EQ(CompareLines(other.slave(), pty.slave()), SameLine::kNo);
  EXPECT_EQ(CompareLines(pipeFds[0], pty.slave()), SameLine::kNo);
  EXPECT_EQ(CompareLines(pipeFds[0], pipeFds[0]), SameLine::kYes);

  auto console = ConsoleOn(pty);
  EXPECT_EQ(console->ReleaseIfUsing(pipeFds[0]), SameLine::kNo);
  EXPECT_TRUE(console->Attached());
  EXPECT_EQ(console->ReleaseIfUsing(viaLink), SameLine::kYes);
  EXPECT_FALSE(console->Attached());
  for (int fd : {viaLink, pipeFds[0], pipeFds[1]}) ::close(fd);
  EXPECT_EQ(CompareLines(viaLink, pty.slave()), SameLine::kNo) << "a closed descriptor";
}

// SOE_CONSOLE naming the terminal that standard input also is may be the
// caller's line: like the own terminal, it draws nothing before start-up
// has opened the caller's link.
TEST(TerminalConsole, NamedConsoleThatIsStandardInputWaitsForTheLink) {
  Pty pty;
  const int savedStdin = ::dup(STDIN_FILENO);
  ::dup2(pty.slave(), STDIN_FILENO);
  auto console = ConsoleOn(pty);
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
  LocalScreen screen;
  screen.PutText(24, 1, "status line", Attribute{0, 7, false});
  console->Present(screen);
  EXPECT_EQ(console->ReleaseIfUsing(pty.slave()), SameLine::kYes);
  const std::string probe = "probe";
  ASSERT_EQ(::write(pty.slave(), probe.data(), probe.size()), ssize_t(probe.size()));
  EXPECT_EQ(pty.ReadUntil(probe), probe) << "nothing was drawn";
}

TEST(TerminalConsole, UsesTheOwnTerminalOnlyWhenStandardInputIsOne) {
  Pty pty;
  const int savedStdin = ::dup(STDIN_FILENO);
  ::dup2(pty.slave(), STDIN_FILENO);
  auto own = OpenLocalConsole(MapEnvironment{}, false);
  const bool ownAttached = own->Attached();
  own.reset();
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  ::dup2(pipeFds[0], STDIN_FILENO);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  auto none = OpenLocalConsole(MapEnvironment{}, false);
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
  EXPECT_TRUE(ownAttached);
  EXPECT_FALSE(none->Attached());
}

// A BBS that hands the caller over on standard input: the console opened
// on that terminal at start draws nothing before start-up is through (the
// first key read), so no start-up frame reaches the caller.
TEST(TerminalConsole, OwnTerminalInARemoteRunDrawsOnlyOnceKeysAreRead) {
  Pty pty;
  const int savedStdin = ::dup(STDIN_FILENO);
  ::dup2(pty.slave(), STDIN_FILENO);
  auto console = OpenLocalConsole(MapEnvironment{}, false);
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
  LocalScreen screen;
  screen.PutText(24, 1, "status line", Attribute{0, 7, false});
  console->Present(screen);
  EXPECT_EQ(console->ReadKey(), 0);
  screen.PutText(1, 1, "after", Attribute{7, 0, false});
  console->Present(screen);
  const std::string drawn = pty.ReadUntil("status line");
  // One frame, the whole screen as it stands now: row 1 comes before row 24.
  EXPECT_EQ(drawn.find("\x1b[2J"), drawn.rfind("\x1b[2J")) << drawn;
  EXPECT_LT(drawn.find("after"), drawn.find("status line")) << drawn;
}

TEST(TerminalConsole, NamedPathThatIsNoTerminalGivesNoConsole) {
  ScratchDir dir;
  dir.Write("plain.txt", "x");
  MapEnvironment env;
  env.Set("SOE_CONSOLE", (dir / "plain.txt").string());
  EXPECT_FALSE(OpenLocalConsole(env, false)->Attached());
  env.Set("SOE_CONSOLE", (dir / "missing").string());
  EXPECT_FALSE(OpenLocalConsole(env, false)->Attached());
}

TEST(TerminalConsole, RunsTheShellInCookedModeAndTakesRawModeBack) {
  ScratchDir dir;
  const auto script = dir / "shell.sh";
  const auto report = dir / "mode.txt";
  dir.Write("shell.sh", "#!/bin/sh\nstty -a > '" + report.string() + "'\n");
  ::chmod(script.c_str(), 0700);
  Pty pty;
  MapEnvironment env;
  env.Set("SHELL", script.string());
  auto console = ConsoleOn(pty, env);
  EXPECT_TRUE(console->RunShell());
  const std::string mode = dir.Read("mode.txt");
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << mode;
  EXPECT_EQ(pty.LocalFlags() & ICANON, 0u);
  EXPECT_TRUE(console->Attached());
}

TEST(TerminalConsole, DetachedConsoleDoesNothing) {
  auto console = MakeDetachedConsole();
  EXPECT_FALSE(console->Attached());
  EXPECT_EQ(console->ReadKey(), 0);
  EXPECT_EQ(console->PollDescriptor(), -1);
  console->Present(LocalScreen{});
  EXPECT_FALSE(console->RunShell());
}

}  // namespace
}  // namespace soe
