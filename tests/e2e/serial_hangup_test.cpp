// A caller on a serial line: socat makes a pty pair, soe opens one end as
// COM1 (SOE_COM1), the test is the caller's terminal on the other end. The
// caller creates a knight and goes into the arena; in the middle of the
// fight socat is killed, the line hangs up, and the door must notice: the
// knight is saved out of the game and DOOR.SYS is written back.
//
// With SOE_E2E_RECORD_DIR set, everything the door sent the caller is kept
// there as serial_session.bin (the README's screenshots are made from it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/local_screen.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

// DOOR.SYS of a caller on COM1, node 1; line 18 (seconds left) is off on
// purpose, so that the write-back is seen.
std::string DoorSys() {
  const std::vector<std::string> lines = {
      "COM1:",       "38400", "8",          "1",         "38400",     "Y",         "N",
      "Y",           "N",     "Sam Serial", "Leeds, UK", "555-0100",  "555-0101",  "PASSWORD",
      "110",         "57",    "03-15-96",   "1234",      "60",        "GR",        "24",
      "N",           "1,2,3", "2",          "12-31-99",  "42",        "Z",         "5",
      "7",           "100",   "2048",       "12-10-15",  "C:\\BBS\\", "C:\\GEN\\", "Sysop Sam",
      "Sam",         "02:00", "Y",          "Y",         "N",         "7",         "9",
      "03-14-96",    "09:45", "21:30",      "10",        "2",         "300",       "400",
      "Nice caller", "4",     "12"};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// The caller's terminal: reads the line, answers the door's cursor
// position request as a terminal would, and shows it all on an 80 x 25
// screen.
class SerialCaller {
 public:
  explicit SerialCaller(const std::filesystem::path& device)
      : fd_(open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios mode{};
    if (fd_ >= 0 && tcgetattr(fd_, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(fd_, TCSANOW, &mode);
    }
  }
  ~SerialCaller() {
    if (fd_ >= 0) close(fd_);
  }
  bool open_ok() const { return fd_ >= 0; }
  const std::string& received() const { return received_; }

  void Type(const std::string& keys) { (void)!write(fd_, keys.data(), keys.size()); }

  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) text += screen_.RowText(row) + "\n";
    return text;
  }

  // Types `keys` until the screen shows `text`: the door's "any key" pause
  // flushes what came before its prompt was drawn, so a key can be lost
  // there (and Enter again does no harm after it).
  bool TypeUntil(const std::string& keys, const std::string& text) {
    const Deadline deadline = After(kScreenWait);
    do {
      Type(keys);
      if (WaitFor(text, milliseconds(3000))) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Reads until the screen shows `text`; false at the deadline.
  bool WaitFor(const std::string& text, milliseconds wait = kScreenWait) {
    const Deadline deadline = After(wait);
    while (Screen().find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      Receive(std::string_view(buffer, static_cast<size_t>(n)));
    }
    return true;
  }

 private:
  void Receive(std::string_view bytes) {
    for (char c : bytes) {
      received_ += c;
      screen_.Write(std::string_view(&c, 1));
      if (received_.ends_with("\x1b[6n"))
        Type("\x1b[" + std::to_string(screen_.CursorRow()) + ";" +
             std::to_string(screen_.CursorCol()) + "R");
    }
  }

  int fd_;
  LocalScreen screen_;
  std::string received_;
};

void KeepRecording(const std::string& bytes) {
  const char* dir = std::getenv("SOE_E2E_RECORD_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream(std::filesystem::path(dir) / "serial_session.bin", std::ios::binary) << bytes;
}

TEST(SerialCaller, HangUpInTheArenaIsNoticedAndTheKnightSaved) {
  if (!ProgramInstalled("socat")) GTEST_SKIP() << "socat is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  dir.Write("DOOR.SYS", DoorSys());
  dir.Write("NODE1.CFG", (dir / "DOOR.SYS").string() + "\r\nSagas Test BBS\r\nTest\r\nSysop\r\n");

  SpawnOptions line;
  line.argv = {"/usr/bin/env",
               "socat",
               "-d",
               "-d",
               "pty,raw,echo=0,link=" + (dir / "door").string(),
               "pty,raw,echo=0,link=" + (dir / "caller").string()};
  line.stdoutPipe = true;
  ChildProcess socat(line);
  // socat names both ends before it starts passing data: then the links exist.
  for (;;) {
    const auto said = socat.ReadLine(After(kScreenWait));
    ASSERT_TRUE(said.has_value()) << "socat did not start";
    if (said->find("starting data transfer loop") != std::string::npos) break;
  }
  SerialCaller caller(dir / "caller");
  ASSERT_TRUE(caller.open_ok());

  SpawnOptions door;
  door.argv = {BuiltProgram("soe").string(), "NODE1.CFG"};
  door.cwd = dir.path();
  door.environment = {"SOE_COM1=" + (dir / "door").string()};
  door.stdoutFile = dir / "soe.out";
  ChildProcess soe(door);

  ASSERT_TRUE(caller.WaitFor("a door game of knights, gold and glory")) << caller.Screen();
  // A BBS terminal is sent the art as CP437 bytes: ╔══╤ and ▄▀▀▀.
  EXPECT_NE(caller.received().find("\xC9\xCD\xCD\xD1"), std::string::npos);
  EXPECT_NE(caller.received().find("\xDC\xDF\xDF\xDF"), std::string::npos);
  // The opening screen stands for a few seconds by itself.
  ASSERT_TRUE(caller.WaitFor("What name shall the bards sing?")) << caller.Screen();
  caller.Type("galahad\r");
  ASSERT_TRUE(caller.WaitFor("Galahad is the name you want? (Y/N)")) << caller.Screen();
  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor("(Any Key to Continue)")) << caller.Screen();
  ASSERT_TRUE(caller.TypeUntil("\r", "What is thy will, knight?")) << caller.Screen();
  caller.Type("i");
  ASSERT_TRUE(caller.WaitFor("Do battle with")) << caller.Screen();
  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor("Your Choice(A,F)[A]:")) << caller.Screen();
  KeepRecording(caller.received());

  auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Online, 'Y');

  // The line hangs up under the waiting door.
  socat.Signal(SIGKILL);
  ASSERT_TRUE(socat.WaitForExit(After(kScreenWait)).has_value());
  const auto status = soe.WaitForExit(After(kScreenWait));
  ASSERT_TRUE(status.has_value()) << "soe did not notice the hang-up\n"
                                  << ReadFileBytes(dir / "soe.out");
  EXPECT_EQ(*status, 0) << ReadFileBytes(dir / "soe.out");

  players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& knight = players[0];
  EXPECT_EQ(knight.UserName, "Sam Serial");
  EXPECT_EQ(knight.Alias, "Galahad");
  EXPECT_EQ(knight.Online, 'N');
  EXPECT_EQ(knight.ArenaFights, PlayerRecord::NewCharacter("", "", 0).ArenaFights - 1);

  // DOOR.SYS is written back: the same caller, the time left in both forms.
  const auto written = Lines(ReadFileBytes(dir / "DOOR.SYS"));
  const auto original = Lines(DoorSys());
  ASSERT_EQ(written.size(), original.size());
  EXPECT_EQ(written[9], "Sam Serial");
  const int minutesLeft = std::atoi(written[18].c_str());
  EXPECT_GE(minutesLeft, 58);
  EXPECT_LE(minutesLeft, 60);
  EXPECT_EQ(written[17], std::to_string(minutesLeft * 60));
}

}  // namespace
}  // namespace soe::e2e
