// The real soemaint binary with its menu on a pseudo-terminal, as the sysop
// runs it. (The actions pause for a second on the real clock; they are
// tested on the test clock instead.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/maint/maint_fixture.h"

namespace soe::test {
namespace {

constexpr int kWaitMilliseconds = 10000;

std::string SoemaintPath() { return std::string(SOE_BINARY_DIR) + "/bin/soemaint"; }

// Reads `fd` until `wanted` has appeared or the output ends.
bool ReadUntil(int fd, std::string& seen, std::string_view wanted) {
  while (seen.find(wanted) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kWaitMilliseconds) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

int WaitForExit(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Starts soemaint in `gameDir` with `args`, the terminal `fd` as its
// controlling terminal and standard descriptors.
pid_t Start(const std::filesystem::path& gameDir, const std::vector<std::string>& args, int fd) {
  const std::string program = SoemaintPath();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(fd, TIOCSCTTY, 0);
    ::dup2(fd, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    if (::chdir(gameDir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

class SoemaintOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(SoemaintPath())) << "build soemaint before its tests";
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ::tcgetattr(slave, &before);
  }
  void TearDown() override {
    ::close(slave);
    ::close(master);
  }
  void Type(std::string_view keys) const {
    ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  void ExpectTerminalRestored() const {
    termios after{};
    ::tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
  }

  MaintFixture game;
  int master = -1, slave = -1;
  termios before{};
  std::string seen;
};

TEST_F(SoemaintOnATerminal, MenuDrawsAndQuitsWithTheTerminalRestored) {
  const pid_t child = Start(game.dir.path(), {}, slave);
  ASSERT_TRUE(ReadUntil(master, seen, "Quit Config")) << seen;
  Type("\x1b[A\r");  // up from Future onto Quit Config
  ASSERT_TRUE(ReadUntil(master, seen, "Thank you")) << seen;
  EXPECT_EQ(WaitForExit(child), 0);
  EXPECT_NE(seen.find("\u2552\u2550\u2550"), std::string::npos);  // the panel in UTF-8
  EXPECT_NE(seen.find("SAGAS of ELD Maintenance"), std::string::npos);
  EXPECT_FALSE(game.dir.Exists("player.dat"));
  ExpectTerminalRestored();
}

TEST_F(SoemaintOnATerminal, TerminationSignalLeavesTheTerminalRestored) {
  const pid_t child = Start(game.dir.path(), {}, slave);
  ASSERT_TRUE(ReadUntil(master, seen, "Quit Config")) << seen;
  Type("\x1b[B");  // a key read: the terminal is in raw mode by now
  // The highlight drawn on the second item: the key was read.
  ASSERT_TRUE(ReadUntil(master, seen, "\x1b[0;96;46m     Reset Current Game")) << seen;
  ::kill(child, SIGTERM);
  EXPECT_EQ(WaitForExit(child), 0);
  ExpectTerminalRestored();
}

// The player editor on the real terminal: the arrow keys, a typed value
// with a Backspace in it, Esc back out, and the record's bytes.
TEST_F(SoemaintOnATerminal, PlayerEditorChangesGoldFromTheMenu) {
  PlayerRecordBytes ann = Player(7, 2);
  PutText(ann, kAliasAt, 18, "Lady Ann");
  WritePlayers(game.dir, {Player(3, 1), ann});
  const pid_t child = Start(game.dir.path(), {}, slave);
  ASSERT_TRUE(ReadUntil(master, seen, "Quit Config")) << seen;
  // Each step waits for what its keys draw anew.
  const auto step = [&](std::string_view keys, std::string_view drawn) {
    seen.clear();
    Type(keys);
    return ReadUntil(master, seen, drawn);
  };
  ASSERT_TRUE(step("\r", "Lady Ann")) << seen;                 // Future: the editor
  ASSERT_TRUE(step("\x1b[B\r", "Played Hi/Lo")) << seen;       // the second player
  ASSERT_TRUE(step("\r50009\x7f\r", "changed from")) << seen;  // 5000 after a Backspace
  PutInt16(ann, 64, 5000);
  ann[66] = ann[67] = 0;
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat({Player(3, 1), ann}));
  // Lone Escs, told apart from a key's sequence by the pause after them.
  ASSERT_TRUE(step("\x1b", "F find")) << seen;
  ASSERT_TRUE(step("\x1b", "W: who is playing")) << seen;
  ASSERT_TRUE(step("\x1b[A\r", "Thank you")) << seen;
  EXPECT_EQ(WaitForExit(child), 0);
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace soe::test
