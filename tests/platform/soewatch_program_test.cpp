// The real soewatch binary on a pseudo-terminal, as the sysop runs it,
// attached to a node's monitor held by the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/monitor_console.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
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
       {std::vector<std::string>{}, {"x"}, {"40000"}, {"3", "4"}, {"-d"}}) {
    SoewatchOnATerminal wrong(args);
    EXPECT_NE(wrong.ReadUntil("Usage").find("Usage"), std::string::npos);
    EXPECT_EQ(wrong.WaitForExit(), 2);
  }
}

}  // namespace
}  // namespace soe
