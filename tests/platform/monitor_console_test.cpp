// The sysop monitor over a real UNIX socket in a scratch directory: the
// test holds the watcher's end, as soewatch would.
#include "platform/monitor_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/door_session.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "tests/framework/session_fixture.h"
#include "tests/support/scripted_console.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

using test::ScratchDir;

constexpr int kWaitMilliseconds = 5000;
constexpr int kNode = 3;
constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF8 = "\x1b[19~";
constexpr const char* kF10 = "\x1b[21~";

sockaddr_un AddressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// The sysop's end of the socket. What arrives is fed to a screen model,
// so the test sees what the sysop's terminal shows (ASCII only here).
class Watcher {
 public:
  explicit Watcher(const std::filesystem::path& socketPath) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(socketPath);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Watcher() { Close(); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  bool connected() const { return connected_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `wanted` has arrived, the node closes or the wait runs out.
  const std::string& ReadUntil(std::string_view wanted) {
    while (received_.find(wanted) == std::string::npos && ReadSome()) {
    }
    return received_;
  }
  // Reads to the end: true when the node closed the connection.
  bool ReadToClose() {
    while (ReadSome()) {
    }
    return closed_;
  }
  // Reads what the socket holds now, without waiting for more.
  void Drain() {
    for (pollfd p{fd_, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;) {
      char buffer[8192];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      screen_.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }
  // Forgets what arrived so far (the screen model keeps it).
  void Mark() { received_.clear(); }
  const std::string& received() const { return received_; }
  const LocalScreen& screen() const { return screen_; }

 private:
  bool ReadSome() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kWaitMilliseconds) <= 0) return false;
    char buffer[8192];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buffer, static_cast<size_t>(n));
    screen_.Write(std::string_view(buffer, static_cast<size_t>(n)));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
  LocalScreen screen_;
};

// A node's monitor in a scratch game directory, on a console with no
// terminal (as under a BBS), or on the given one.
struct Monitor {
  explicit Monitor(MonitorOptions options = {},
                   std::unique_ptr<ConsoleTerminal> inner = MakeDetachedConsole())
      : console(
            std::make_unique<MonitorConsole>(std::move(inner), dir.path(), std::move(options))) {
    console->ServeNode(kNode);
  }
  std::filesystem::path SocketPath() const { return dir / "node3.console"; }
  // The door's wait, as in its input loop, bounded by data already sent.
  void WaitForInput() {
    InputSource* sources[] = {console.get()};
    clock.WaitForInput(sources, kWaitMilliseconds / 1000.0);
  }
  int NextKey() {
    WaitForInput();
    return console->ReadKey();
  }

  ScratchDir dir;
  SystemClock clock;
  std::unique_ptr<MonitorConsole> console;
  LocalScreen screen;
};

TEST(MonitorConsole, SocketIsTheOwnersAloneAndGoneWhenTheNodeEnds) {
  auto monitor = std::make_unique<Monitor>();
  ASSERT_EQ(monitor->console->SocketState(), MonitorSocket::State::kListening);
  struct stat info {};
  ASSERT_EQ(::lstat(monitor->SocketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::filesystem::path path = monitor->SocketPath();
  monitor->console.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MonitorConsole, WatcherSeesTheWholeScreenOnAttachThenOnlyWhatChanged) {
  Monitor m;
  m.screen.PutText(1, 1, "Welcome to the Keep", Attribute{11, 0, false});
  m.screen.PutText(24, 1, "3 ", Attribute{14, 4, false});
  m.screen.PutText(24, 3, "(38400) Jane Smith", Attribute{0, 7, false});
  m.screen.SetCursor(5, 7);
  m.console->Present(m.screen);  // nobody attached yet: nothing to send

  Watcher watcher(m.SocketPath());
  ASSERT_TRUE(watcher.connected());
  EXPECT_FALSE(m.console->Attached());
  m.console->Present(m.screen);
  watcher.ReadUntil("\x1b[5;7H\x1b[?25h");
  EXPECT_TRUE(m.console->Attached());
  EXPECT_EQ(watcher.screen().Cells(), m.screen.Cells());
  EXPECT_EQ(watcher.screen().At(24, 1).attr, (Attribute{14, 4, false}));

  watcher.Mark();
  m.screen.PutText(2, 1, "x", Attribute{15, 0, false});
  m.console->Present(m.screen);
  watcher.ReadUntil("\x1b[?25h");
  EXPECT_LT(watcher.received().size(), 60u) << "only the change is sent";
  EXPECT_EQ(watcher.screen().Cells(), m.screen.Cells());
}

// The door's looks for a watcher after a wait stand on what the wait saw:
// one who was knocking is taken at the first look, one who comes after
// the wait at the next.
TEST(MonitorConsole, AWatcherIsTakenAtTheLookAfterTheWaitThatSawIt) {
  Monitor m;
  {
    Watcher knocking(m.SocketPath());
    ASSERT_TRUE(knocking.connected());
    m.WaitForInput();
    EXPECT_EQ(m.console->ReadKey(), 0);
    EXPECT_TRUE(m.console->WatcherAttached());
  }
  m.console->ReadKey();  // the first watcher left
  ASSERT_FALSE(m.console->WatcherAttached());
  InputSource* sources[] = {m.console.get()};
  m.clock.WaitForInput(sources, 0.001);  // nobody knocking
  Watcher late(m.SocketPath());
  ASSERT_TRUE(late.connected());
  m.console->ReadKey();
  m.console->ReadKey();
  EXPECT_TRUE(m.console->WatcherAttached());
}

TEST(MonitorConsole, WatchersKeysAreLocalKeysAndEndTheDoorsWait) {
  Monitor m;
  Watcher watcher(m.SocketPath());
  watcher.Type(std::string(kF10) + kF8 + "q\r\x7f");
  // The wait wakes for the pending connection, then for the keys.
  EXPECT_EQ(m.NextKey(), key::kF10);
  EXPECT_EQ(m.NextKey(), key::kF8);
  EXPECT_EQ(m.NextKey(), 'q');
  EXPECT_EQ(m.NextKey(), key::kEnter);
  EXPECT_EQ(m.NextKey(), key::kBackspace);
  EXPECT_FALSE(m.console->InputBuffered());
  watcher.Type("\x1b");  // a lone ESC (ending a chat) after the short wait
  EXPECT_EQ(m.NextKey(), key::kEscape);
}

TEST(MonitorConsole, TheMachinesOwnConsoleKeepsWorkingBesideTheWatcher) {
  auto own = std::make_unique<test::ScriptedConsole>();
  test::ScriptedConsole& keyboard = *own;
  Monitor m({}, std::move(own));
  keyboard.Press(key::kF3);
  keyboard.DeliverScripted(0);
  Watcher watcher(m.SocketPath());
  watcher.Type(kF10);
  EXPECT_EQ(m.console->ReadKey(), key::kF3);
  EXPECT_EQ(m.NextKey(), key::kF10);
  m.console->Present(m.screen);
  EXPECT_EQ(keyboard.presents(), 1);
  keyboard.Press(key::kF5);
  keyboard.DeliverScripted(0);
  ASSERT_EQ(m.console->ReadKey(), key::kF5);
  // The F5 came from the machine's keyboard: its shell runs there.
  EXPECT_TRUE(m.console->RunShell());
  EXPECT_EQ(keyboard.shells(), 1);
}

TEST(MonitorConsole, SecondWatcherIsToldAndClosedWhileTheFirstStays) {
  Monitor m;
  Watcher first(m.SocketPath());
  m.console->Present(m.screen);
  first.ReadUntil("\x1b[?25h");
  ASSERT_TRUE(m.console->WatcherAttached());

  Watcher second(m.SocketPath());
  ASSERT_TRUE(second.connected());
  m.console->ReadKey();
  EXPECT_TRUE(second.ReadToClose());
  EXPECT_EQ(second.received(), "soe: another sysop is already watching node 3.\r\n");

  first.Type(kF8);
  EXPECT_EQ(m.NextKey(), key::kF8);
}

TEST(MonitorConsole, WatcherWhoLeavesIsForgottenAndTheNextGetsTheWholeScreen) {
  Monitor m;
  m.screen.PutText(10, 10, "still here", Attribute{7, 0, false});
  {
    Watcher first(m.SocketPath());
    m.console->Present(m.screen);
    first.ReadUntil("still here");
  }
  m.WaitForInput();  // the hang-up wakes the door
  m.console->ReadKey();
  EXPECT_FALSE(m.console->WatcherAttached());
  EXPECT_FALSE(m.console->Attached());

  Watcher next(m.SocketPath());
  m.console->Present(m.screen);  // the screen has not changed since
  next.ReadUntil("\x1b[?25h");
  EXPECT_EQ(next.screen().Cells(), m.screen.Cells());
}

TEST(MonitorConsole, WatcherThatStopsReadingIsDroppedWithoutHoldingTheDoor) {
  MonitorOptions options;
  options.backlogLimit = 16 * 1024;
  Monitor m(options);
  Watcher sleeper(m.SocketPath());
  // Every frame redraws the whole screen; the socket fills, then the
  // backlog, then the watcher is dropped. Each Present returns at once.
  int frames = 0;
  for (; frames < 2000 && (frames == 0 || m.console->WatcherAttached()); ++frames) {
    const auto ch = static_cast<unsigned char>('A' + frames % 26);
    for (int row = 1; row <= kScreenRows; ++row)
      m.screen.PutText(row, 1, std::string(kScreenCols, static_cast<char>(ch)),
                       Attribute::FromByte(static_cast<uint8_t>(frames)));
    m.console->Present(m.screen);
  }
  EXPECT_FALSE(m.console->WatcherAttached()) << "after " << frames << " frames";
  EXPECT_TRUE(sleeper.ReadToClose());

  Watcher next(m.SocketPath());
  m.console->Present(m.screen);
  next.ReadUntil("\x1b[?25h");
  EXPECT_EQ(next.screen().Cells(), m.screen.Cells());
}

// Frames the socket could not take go out while the door waits, as soon
// as the watcher reads, not at the door's next key.
TEST(MonitorConsole, WatcherThatFellBehindIsServedDuringTheWait) {
  MonitorOptions options;
  options.backlogLimit = 1024 * 1024;
  Monitor m(options);
  Watcher slow(m.SocketPath());
  std::vector<int> writers;
  for (int frame = 0; writers.empty() && frame < 2000; ++frame) {
    for (int row = 1; row <= kScreenRows; ++row)
      m.screen.PutText(row, 1, std::string(kScreenCols, static_cast<char>('A' + frame % 26)),
                       Attribute::FromByte(static_cast<uint8_t>(frame)));
    m.console->Present(m.screen);
    m.console->AppendWriteDescriptors(writers);
  }
  ASSERT_FALSE(writers.empty()) << "the socket never filled";
  ASSERT_TRUE(m.console->WatcherAttached());

  // The watcher reads up; the door, waiting as long as a menu would, wakes
  // for the room at once (were it not to, the test would run out of time).
  slow.Drain();
  InputSource* sources[] = {m.console.get()};
  while (!writers.empty()) {
    m.clock.WaitForInput(sources, 3600);
    m.console->ReadKey();
    slow.Drain();
    writers.clear();
    m.console->AppendWriteDescriptors(writers);
  }
  EXPECT_TRUE(m.console->WatcherAttached());
  EXPECT_EQ(slow.screen().Cells(), m.screen.Cells());
}

// What was at the socket's name before the node started.
enum class Before { kStaleSocket, kLiveSocket, kStrangersSocket, kRegularFile };

struct NameCase {
  const char* name;
  Before before;
  MonitorSocket::State state;
  // What ServeNode tells the sysop ("" for nothing).
  const char* told;
};

class MonitorSocketName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MonitorSocketName, StaleSocketIsReplacedAndAnythingElseLeftAlone) {
  const NameCase c = GetParam();
  ScratchDir dir;
  const std::filesystem::path path = dir / "node3.console";
  const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c.before == Before::kRegularFile) {
    dir.Write("node3.console", "not a socket");
  } else {
    const sockaddr_un address = AddressOf(path);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (c.before != Before::kStaleSocket) {
      ASSERT_EQ(::listen(other, 1), 0);
    }
    // Another user's socket, live: nobody of the node's connects to it.
    if (c.before == Before::kStrangersSocket) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
  }
  // A crashed node: its socket file stays, nobody listens any more.
  if (c.before == Before::kStaleSocket) ::close(other);
  struct stat beforeInfo {};
  ASSERT_EQ(::lstat(path.c_str(), &beforeInfo), 0);

  {
    MonitorConsole console(MakeDetachedConsole(), dir.path());
    const std::string told = console.ServeNode(kNode);
    EXPECT_EQ(console.SocketState(), c.state);
    if (*c.told == '\0') {
      EXPECT_EQ(told, "");
    } else {
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
    }
    if (c.state == MonitorSocket::State::kListening) {
      Watcher watcher(path);
      EXPECT_TRUE(watcher.connected());
      console.ReadKey();
      EXPECT_TRUE(console.WatcherAttached());
    }
  }

  struct stat afterInfo {};
  const bool stays = ::lstat(path.c_str(), &afterInfo) == 0;
  if (c.before == Before::kStaleSocket) {
    EXPECT_FALSE(stays) << "the replacement is removed at the end";
  } else {
    ASSERT_TRUE(stays);
    EXPECT_EQ(afterInfo.st_ino, beforeInfo.st_ino) << "the other node's name is left alone";
  }
  if (c.before == Before::kRegularFile) {
    EXPECT_EQ(dir.Read("node3.console"), "not a socket");
  }
  if (c.before == Before::kLiveSocket) {
    Watcher watcher(path);
    EXPECT_TRUE(watcher.connected()) << "the running node still answers";
  }
  if (c.before == Before::kStrangersSocket) {
    pollfd p{other, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the node connected to another user's socket";
  }
  if (c.before != Before::kStaleSocket) ::close(other);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorSocketName,
    ::testing::Values(
        NameCase{"StaleSocket", Before::kStaleSocket, MonitorSocket::State::kListening, ""},
        NameCase{"LiveSocket", Before::kLiveSocket, MonitorSocket::State::kTakenByLiveNode, ""},
        NameCase{"StrangersSocket", Before::kStrangersSocket,
                 MonitorSocket::State::kTakenByStranger,
                 "node3.console is taken by a socket of uid 65534, not this node's; node 3 runs "
                 "without its monitor"},
        NameCase{"RegularFile", Before::kRegularFile, MonitorSocket::State::kNotASocket,
                 "node3.console is not a socket; node 3 runs without its monitor"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(MonitorConsole, WatchersShellRunsOnATerminalOfItsOwnAndTheScreenComesBack) {
  MonitorOptions options;
  options.shell = "/bin/sh";
  Monitor m(options);
  m.screen.PutText(3, 3, "the game", Attribute{7, 0, false});
  Watcher watcher(m.SocketPath());
  watcher.Type(kF5);
  ASSERT_EQ(m.NextKey(), key::kF5);
  // Typed ahead: the shell reads it once it runs, and "exit" ends it.
  watcher.Type("[ -t 0 ] && echo on-a-tty-$((6*7))\rexit\r");
  EXPECT_TRUE(m.console->RunShell());
  watcher.ReadUntil("on-a-tty-42");
  EXPECT_NE(watcher.received().find("on-a-tty-42"), std::string::npos);

  watcher.Mark();
  m.console->Present(m.screen);
  watcher.ReadUntil("the game");
  EXPECT_EQ(watcher.screen().Cells(), m.screen.Cells());
  EXPECT_TRUE(m.console->WatcherAttached());
}

TEST(MonitorConsole, WatcherWhoLeavesTheShellHangsItUpAndTheDoorGoesOn) {
  MonitorOptions options;
  options.shell = "/bin/sh";
  Monitor m(options);
  Watcher watcher(m.SocketPath());
  watcher.Type(kF5);
  ASSERT_EQ(m.NextKey(), key::kF5);
  watcher.Close();
  EXPECT_TRUE(m.console->RunShell());
  EXPECT_FALSE(m.console->WatcherAttached());
}

// The whole door: a watcher attached to a started session sees the status
// line, and its F8 ends the call as the machine's own F8 would.
TEST(MonitorConsole, WatchersF8EndsTheCallItWatched) {
  test::SessionHarness h;
  MonitorConsole console(std::make_unique<test::ScriptedConsole>(false), h.dir.path());
  h.door = std::make_unique<DoorSession>(
      DoorPlatform{h.clock, console, h.links, h.environment, h.random, h.dir.path()});
  test::StartDoorSysSession(h);
  ASSERT_EQ(console.SocketState(), MonitorSocket::State::kListening);

  Watcher watcher(h.dir / "node3.console");
  h.caller.SetHangUpWhenDone(false);
  // A second of waiting: the door takes the watcher and draws for it.
  h.door->DoorInput(1, 1, 0, 0, 1, "", 0, 0, 0, 0, 0);
  watcher.ReadUntil("Jane Smith");
  EXPECT_NE(watcher.screen().RowText(24).find("Jane Smith"), std::string::npos);

  watcher.Type(kF8);
  const int status = h.RunUntilExit([&] { h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(h.caller.received().find("Thank you for using "), std::string::npos);
}

}  // namespace
}  // namespace soe
