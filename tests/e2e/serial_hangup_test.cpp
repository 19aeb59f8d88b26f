// A caller on a serial line: socat makes a pty pair, soe opens one end as
// COM1 (SOE_COM1), the test is the caller's terminal on the other end. The
// caller creates a knight and goes into the arena; in the middle of the
// fight socat is killed, the line hangs up, and the door must notice: the
// knight is saved out of the game and DOOR.SYS is written back.
//
// With SOE_E2E_RECORD_DIR set, everything the door sent the caller is kept
// there as serial_session.bin (the README's screenshots are made from it).

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

void KeepRecording(const std::string& bytes) {
  const char* dir = std::getenv("SOE_E2E_RECORD_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream(std::filesystem::path(dir) / "serial_session.bin", std::ios::binary) << bytes;
}

TEST(SerialCaller, HangUpInTheArenaIsNoticedAndTheKnightSaved) {
  if (!ProgramInstalled("socat")) GTEST_SKIP() << "socat is not installed";
  test::ScratchDir dir;
  LayOutGameDir(dir.path());
  dir.Write("DOOR.SYS", SerialCallerDoorSys());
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
  const auto written = CrLfLines(ReadFileBytes(dir / "DOOR.SYS"));
  const auto original = CrLfLines(SerialCallerDoorSys());
  ASSERT_EQ(written.size(), original.size());
  EXPECT_EQ(written[9], "Sam Serial");
  const int minutesLeft = std::atoi(written[18].c_str());
  EXPECT_GE(minutesLeft, 58);
  EXPECT_LE(minutesLeft, 60);
  EXPECT_EQ(written[17], std::to_string(minutesLeft * 60));
}

}  // namespace
}  // namespace soe::e2e
