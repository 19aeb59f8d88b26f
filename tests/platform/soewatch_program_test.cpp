// The real soewatch binary on a pseudo-terminal, as the sysop runs it,
// attached to a node's monitor held by the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/monitor_console.h"
#include "platform/posix_io.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "tests/support/other_user.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

constexpr int kWaitMilliseconds = 10000;
constexpr int kNode = 3;

std::string SoewatchPath() { return std::string(SOE_BINARY_DIR) + "/bin/soewatch"; }

// soewatch on a terminal of its own; the test holds the master side.
class SoewatchOnATerminal {
 public:
  explicit SoewatchOnATerminal(const std::vector<std::string>& args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave_, 0);
    ::tcgetattr(slave_, &before_);
    Start(args);
  }
  ~SoewatchOnATerminal() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(exitFd_);
    ::close(slave_);
    ::close(master_);
  }

  void Type(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything shown until `wanted` appears (or the wait runs out).
  const std::string& ReadUntil(std::string_view wanted) {
    while (shown_.find(wanted) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, kWaitMilliseconds) <= 0) break;
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      shown_.append(buffer, static_cast<size_t>(n));
    }
    return shown_;
  }
  // The exit status, or nullopt when it did not end within the wait.
  std::optional<int> WaitForExit() {
    pollfd p{exitFd_, POLLIN, 0};
    if (::poll(&p, 1, kWaitMilliseconds) <= 0) return std::nullopt;
    int status = 0;
    if (::waitpid(child_, &status, 0) != child_) return std::nullopt;
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool ModeRestored() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag;
  }

 private:
  void Start(const std::vector<std::string>& args) {
    const std::string program = SoewatchPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, STDIN_FILENO);
      ::dup2(slave_, STDOUT_FILENO);
      ::dup2(slave_, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
  }

  int master_ = -1;
  int slave_ = -1;
  int exitFd_ = -1;
  pid_t child_ = -1;
  termios before_{};
  std::string shown_;
};

// A node's monitor in a scratch game directory, with no other console.
struct Node {
  Node() { console.ServeNode(kNode); }
  int NextKey() {
    InputSource* sources[] = {&console};
    clock.WaitForInput(sources, kWaitMilliseconds / 1000.0);
    return console.ReadKey();
  }
  std::vector<std::string> WatchArgs() const { return {"-d", dir.path().string(), "3"}; }

  test::ScratchDir dir;
  SystemClock clock;
  MonitorConsole console{MakeDetachedConsole(), dir.path()};
  LocalScreen screen;
};

// A listening socket of the test's own at `path`; -1 when it cannot be made.
int ListenAt(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0)
    posix::CloseQuietly(fd);
  return fd;
}

int AcceptWithin(int listener, int milliseconds) {
  pollfd p{listener, POLLIN, 0};
  if (::poll(&p, 1, milliseconds) <= 0) return -1;
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool OnPath(const std::string& program) {
  return ::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class Soewatch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(SoewatchPath())) << "build soewatch before its tests";
  }
};

TEST_F(Soewatch, MirrorsTheScreenRelaysRawKeysAndDetachesWithCtrlBracket) {
  Node node;
  node.screen.PutText(4, 10, "the game goes on", Attribute{14, 1, false});
  SoewatchOnATerminal sysop(node.WatchArgs());
  EXPECT_EQ(node.NextKey(), 0);  // the connection is taken
  ASSERT_TRUE(node.console.WatcherAttached());
  node.console.Present(node.screen);
  const std::string shown = sysop.ReadUntil("the game goes on");
  EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos) << "drawn on the alternate screen";
  EXPECT_NE(shown.find("the game goes on"), std::string::npos);

  // Raw mode: a function key's sequence and Ctrl-C pass through as bytes.
  sysop.Type("\x1b[21~\x03");
  EXPECT_EQ(node.NextKey(), key::kF10);
  EXPECT_EQ(node.NextKey(), 3);

  sysop.Type("\x1d");
  EXPECT_NE(sysop.ReadUntil("detached from node 3").find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(sysop.WaitForExit(), 0);
  EXPECT_TRUE(sysop.ModeRestored());
  node.NextKey();  // the door notices the watcher has gone
  EXPECT_FALSE(node.console.WatcherAttached());
}

TEST_F(Soewatch, IsTurnedAwayWhileAnotherSysopWatches) {
  Node node;
  SoewatchOnATerminal first(node.WatchArgs());
  node.NextKey();
  ASSERT_TRUE(node.console.WatcherAttached());
  SoewatchOnATerminal second(node.WatchArgs());
  node.NextKey();
  second.ReadUntil("another sysop is already watching node 3");
  EXPECT_EQ(second.WaitForExit(), 1);
  EXPECT_TRUE(second.ModeRestored());
  EXPECT_TRUE(node.console.WatcherAttached());
}

TEST_F(Soewatch, SaysWhenTheNodeEndsOrIsNotRunning) {
  {
    auto node = std::make_unique<Node>();
    SoewatchOnATerminal sysop(node->WatchArgs());
    node->NextKey();
    node.reset();  // the node's call ends
    sysop.ReadUntil("node 3 is gone");
    EXPECT_EQ(sysop.WaitForExit(), 0);
  }
  test::ScratchDir empty;
  SoewatchOnATerminal sysop({"-d", empty.path().string(), "5"});
  EXPECT_NE(sysop.ReadUntil("no game is running on node 5").find("no game is running on node 5"),
            std::string::npos);
  EXPECT_EQ(sysop.WaitForExit(), 1);
}

TEST_F(Soewatch, HelpNamesTheDetachKeyAndAnUnknownCommandLineIsRefused) {
  SoewatchOnATerminal help({"--help"});
  EXPECT_NE(help.ReadUntil("Ctrl-] to detach").find("Usage: soewatch"), std::string::npos);
  EXPECT_EQ(help.WaitForExit(), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"x"}, {"40000"}, {"3", "4"}, {"-d"}}) {
    SoewatchOnATerminal wrong(args);
    EXPECT_NE(wrong.ReadUntil("Usage").find("Usage"), std::string::npos);
    EXPECT_EQ(wrong.WaitForExit(), 2);
  }
}

// Whatever the node sends, the sysop's terminal gets only what the screen
// model makes of it: no title change, no request for the terminal to
// answer, no leaving of the alternate screen, nothing raw.
TEST_F(Soewatch, ShowsTheNodeOnlyThroughTheScreenModel) {
  test::ScratchDir dir;
  const int listener = ListenAt(dir / "node3.console");
  ASSERT_GE(listener, 0);
  SoewatchOnATerminal sysop({"-d", dir.path().string(), "3"});
  int node = AcceptWithin(listener, kWaitMilliseconds);
  ASSERT_GE(node, 0);
  const std::string hostile =
      "\x1b[2J\x1b]0;pwned\x07\x1b]52;c;ZWNobyBoaQ==\x07\x1b[2;1HPassword: \x1b[6n\x1b[5n"
      "\x1bP+q544e\x1b\\\x1b[?1049l\x1b[c\x9b"
      "31m\xe2\x95\x94\x1b[3;1Hdone";
  ASSERT_EQ(::write(node, hostile.data(), hostile.size()), static_cast<ssize_t>(hostile.size()));
  const std::string shown = sysop.ReadUntil("done");
  EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\u2554"), std::string::npos) << "the box corner is drawn";
  for (const std::string forbidden :
       {"\x1b]", "\x1b[6n", "\x1b[5n", "\x1bP", "\x1b[?1049l", "\x1b[c", "\x9b"})
    EXPECT_EQ(shown.find(forbidden), std::string::npos) << testing::PrintToString(forbidden);
  posix::CloseQuietly(node);
  sysop.ReadUntil("node 3 is gone");
  EXPECT_EQ(sysop.WaitForExit(), 0);
  ::close(listener);
}

// Another user of the machine takes node 3's name in a game directory
// that everyone may write. Whether the socket file is theirs or has been
// given to root, the program listening is theirs: soewatch refuses it,
// says why, and sends it not a byte; the listing names it as well.
class SoewatchImpostor : public Soewatch, public testing::WithParamInterface<bool> {};

TEST_P(SoewatchImpostor, IsRefusedBeforeAByteIsSent) {
  if (const auto why = test::WhyNoOtherUser()) GTEST_SKIP() << *why;
  if (!OnPath("socat")) GTEST_SKIP() << "socat is not installed";
  const bool socketGivenToRoot = GetParam();
  test::ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const auto log = dir / "impostor.log";
  dir.Write("impostor.sh",
            "#!/bin/sh\nprintf '\\033]0;pwned\\007Password: '\ncat > '" + log.string() + "'\n");
  ASSERT_EQ(::chmod((dir / "impostor.sh").c_str(), 0755), 0);
  test::OtherUserProgram impostor({"socat", "-d", "-d",
                                   "UNIX-LISTEN:" + (dir / "node3.console").string(),
                                   "SYSTEM:" + (dir / "impostor.sh").string()});
  ASSERT_TRUE(impostor.WaitForError("listening on")) << "the impostor's socat did not start";
  if (socketGivenToRoot) {
    ASSERT_EQ(::chown((dir / "node3.console").c_str(), 0, 0), 0);
  }

  SoewatchOnATerminal sysop({"-d", dir.path().string(), "3"});
  const std::string shown = sysop.ReadUntil("not attaching");
  EXPECT_NE(shown.find("uid 65534"), std::string::npos) << shown;
  EXPECT_NE(shown.find("not attaching"), std::string::npos) << shown;
  EXPECT_EQ(sysop.WaitForExit(), 1);
  EXPECT_TRUE(sysop.ModeRestored());
  EXPECT_EQ(shown.find("Password"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("pwned"), std::string::npos) << shown;
  // A connection that was made ends the impostor's program: then its log
  // is complete, and empty.
  if (socketGivenToRoot) {
    EXPECT_TRUE(impostor.WaitForExit().has_value());
  }
  EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0);

  if (!socketGivenToRoot) {
    SoewatchOnATerminal list({"-d", dir.path().string()});
    const std::string listed = list.ReadUntil("no node is running");
    EXPECT_NE(listed.find("uid 65534"), std::string::npos) << listed;
    EXPECT_EQ(list.WaitForExit(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(SocketOwners, SoewatchImpostor, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SocketGivenToRoot" : "TheirSocket");
                         });

TEST_F(Soewatch, WithoutANodeNumberListsTheNodesItCanAttachTo) {
  Node node;  // node 3
  // A node that ended without removing its socket is not listed.
  const int stale = ListenAt(node.dir / "node1.console");
  ASSERT_GE(stale, 0);
  ::close(stale);
  node.dir.Write("node8.console", "not a socket");
  SoewatchOnATerminal list({"-d", node.dir.path().string()});
  const std::string listed = list.ReadUntil("  3");
  EXPECT_NE(listed.find("Nodes running in " + node.dir.path().string()), std::string::npos)
      << listed;
  EXPECT_EQ(list.WaitForExit(), 0);
  EXPECT_EQ(listed.find("  1\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("node8.console is not a node's socket"), std::string::npos) << listed;

  test::ScratchDir empty;
  SoewatchOnATerminal none({"-d", empty.path().string()});
  EXPECT_NE(none.ReadUntil("no node is running").find("no node is running"), std::string::npos);
  EXPECT_EQ(none.WaitForExit(), 1);
}

}  // namespace
}  // namespace soe
