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
#include <ctime>
#include <fstream>
#include <memory>

#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

void KeepRecording(const std::string& bytes) {
  const char* dir = std::getenv("SOE_E2E_RECORD_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::ofstream(std::filesystem::path(dir) / "serial_session.bin", std::ios::binary) << bytes;
}

// socat's pty pair, soe on one end as COM1 and the test's terminal on the
// other.
struct SerialCall {
  std::unique_ptr<ChildProcess> socat;
  std::unique_ptr<SerialCaller> caller;
  std::unique_ptr<ChildProcess> soe;
};

void StartSerialCall(const test::ScratchDir& dir, SerialCall& call) {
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
  call.socat = std::make_unique<ChildProcess>(line);
  // socat names both ends before it starts passing data: then the links exist.
  for (;;) {
    const auto said = call.socat->ReadLine(After(kScreenWait));
    ASSERT_TRUE(said.has_value()) << "socat did not start";
    if (said->find("starting data transfer loop") != std::string::npos) break;
  }
  call.caller = std::make_unique<SerialCaller>(dir / "caller");
  ASSERT_TRUE(call.caller->open_ok());

  SpawnOptions door;
  door.argv = {BuiltProgram("soe").string(), "NODE1.CFG"};
  door.cwd = dir.path();
  door.environment = {"SOE_COM1=" + (dir / "door").string()};
  door.stdoutFile = dir / "soe.out";
  call.soe = std::make_unique<ChildProcess>(door);
}

// The line hangs up under the waiting door, which must end by itself.
void HangUp(const test::ScratchDir& dir, SerialCall& call) {
  call.socat->Signal(SIGKILL);
  ASSERT_TRUE(call.socat->WaitForExit(After(kScreenWait)).has_value());
  const auto status = call.soe->WaitForExit(After(kScreenWait));
  ASSERT_TRUE(status.has_value()) << "soe did not notice the hang-up\n"
                                  << ReadFileBytes(dir / "soe.out");
  EXPECT_EQ(*status, 0) << ReadFileBytes(dir / "soe.out");
}

TEST(SerialCaller, HangUpInTheArenaIsNoticedAndTheKnightSaved) {
  if (!ProgramInstalled("socat")) GTEST_SKIP() << "socat is not installed";
  test::ScratchDir dir;
  SerialCall call;
  ASSERT_NO_FATAL_FAILURE(StartSerialCall(dir, call));
  SerialCaller& caller = *call.caller;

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
  // One arena fight in 200 opens with a surprise attack that fells the
  // knight at once: the door then waits at the pause after the death
  // instead of at the fight menu, and the line hangs up there.
  const std::optional<size_t> waitingAt =
      caller.WaitForAny({"Your Choice(A,F)[A]:", "(Any Key to Continue)"});
  ASSERT_TRUE(waitingAt.has_value()) << caller.Screen();
  const bool surprised = *waitingAt == 1;
  if (surprised) {
    EXPECT_NE(caller.Screen().find("surprises you!"), std::string::npos);
  }
  KeepRecording(caller.received());

  auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].Online, 'Y');

  ASSERT_NO_FATAL_FAILURE(HangUp(dir, call));

  players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& knight = players[0];
  EXPECT_EQ(knight.UserName, "Sam Serial");
  EXPECT_EQ(knight.Alias, "Galahad");
  EXPECT_EQ(knight.Online, 'N');
  EXPECT_EQ(knight.ArenaFights, PlayerRecord::NewCharacter("", "", 0).ArenaFights - 1);
  EXPECT_EQ(knight.Dead, surprised ? 'Y' : 'N');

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

// A caller losing a knight battle who hangs up at the fight menu leaves
// with the health lost and the battle used: the fight does not go on by
// itself for a caller who has gone.
TEST(SerialCaller, HangUpAtTheFightMenuStoresTheBattleAsFought) {
  if (!ProgramInstalled("socat")) GTEST_SKIP() << "socat is not installed";
  test::ScratchDir dir;
  // Played today, so the log-in leaves the health alone; enough of it that
  // no single blow fells the caller. Lady Ann's gear lands her every blow.
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%m-%d-%Y", std::localtime(&now));
  PlayerRecord sam = PlayerRecord::NewCharacter("Sam Serial", "Sir Sam", 1);
  sam.LastPlayed = today;
  sam.Health = 1000;
  PlayerRecord ann = PlayerRecord::NewCharacter("Ann Other", "Lady Ann", 2);
  ann.LastPlayed = today;
  ann.GearBonus = 100;
  sam.Online = ann.Online = 'N';
  SerialCall call;
  WritePlayers(dir / "player.dat", {sam, ann});
  ASSERT_NO_FATAL_FAILURE(StartSerialCall(dir, call));
  SerialCaller& caller = *call.caller;

  ASSERT_TRUE(caller.TypeUntil("\r", "What is thy will, knight?")) << caller.Screen();
  caller.Type("b");
  ASSERT_TRUE(caller.WaitFor("Name the knight to battle:")) << caller.Screen();
  caller.Type("ann\r");
  ASSERT_TRUE(caller.WaitFor("Do you wish to battle Lady Ann? (Y/n)")) << caller.Screen();
  caller.Type("y");
  ASSERT_TRUE(caller.WaitFor("Your Choice(A,F)[A]:")) << caller.Screen();
  const std::string screen = caller.Screen();
  const std::string label = "Sir Sam' Health: ";
  const size_t at = screen.find(label);
  ASSERT_NE(at, std::string::npos) << screen;
  const int health = std::atoi(screen.c_str() + at + label.size());
  ASSERT_LT(health, 1000);

  ASSERT_NO_FATAL_FAILURE(HangUp(dir, call));
  const auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Health, health);
  EXPECT_EQ(players[0].KnightBattles, sam.KnightBattles - 1);
  EXPECT_EQ(players[0].Dead, 'N');
  EXPECT_EQ(players[0].Gold, sam.Gold);
  EXPECT_EQ(players[0].Online, 'N');
  EXPECT_EQ(players[1].Encode(), ann.Encode()) << "Lady Ann is left as she was";
}

}  // namespace
}  // namespace soe::e2e
