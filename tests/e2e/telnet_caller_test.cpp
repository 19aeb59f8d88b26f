// A caller on Debian's telnet client (in a tmux pane, so it has a
// terminal) reaches soe through the test launcher's DOOR32.SYS: creates a
// knight, battles a knight prepared in player.dat and quits. The pane must
// show what a caller sees, and the files must hold the battle's outcome.
// Who lands the blows in a knight battle is decided by experience and gear,
// not by chance, so the prepared knight's gear decides who falls.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <thread>

#include "game/records/mailbox.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/session_harness.h"

namespace soe::e2e {
namespace {

constexpr int32_t kFoeGold = 1000;
constexpr int kMaxRounds = 200;

bool ShowsOutcome(const std::string& screen) {
  return screen.find("You have Killed Grendel") != std::string::npos ||
         screen.find("You have been Killed by Grendel") != std::string::npos;
}

// The fight's status line, "Lancelot' Health: ...    Grendel's Health: ...".
std::string HealthLine(const std::string& screen) {
  const size_t at = screen.find("' Health:");
  if (at == std::string::npos) return {};
  const size_t lineEnd = screen.rfind('\n', at);
  const size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  return screen.substr(start, screen.find('\n', at) - start);
}

// Attacks until one side falls and returns the screen that shows it. In a
// knight battle some blow lands every round, so a round that goes on
// always changes the health line: only then is the next key sent, never
// while the outcome may still be coming (the victory pause takes any key).
// A key the door flushed before its prompt leaves the screen as it was
// and is pressed again after a while.
std::string FightToTheEnd(TmuxPane& pane) {
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::string screen = pane.Screen();
    if (ShowsOutcome(screen)) return screen;
    // The outcome first blanks the status rows: no key until it is seen.
    if (screen.find("Your Choice(A,F)[A]:") == std::string::npos || HealthLine(screen).empty()) {
      pane.WaitFor("Your Choice(A,F)[A]:", milliseconds(2000));
      continue;
    }
    const std::string before = HealthLine(screen);
    pane.Type("a");
    const Deadline pressAgain = After(milliseconds(5000));
    for (;;) {
      const std::string now = pane.Screen();
      if (ShowsOutcome(now) || HealthLine(now) != before) break;
      if (std::chrono::steady_clock::now() >= pressAgain) break;
      std::this_thread::sleep_for(milliseconds(40));
    }
  }
  return pane.Screen();
}

// One call: player.dat holds Grendel, the launcher waits for the caller,
// telnet connects from a tmux pane.
class TelnetCall : public ::testing::Test {
 protected:
  void Connect(int16_t foeGearBonus) {
    if (!ProgramInstalled("tmux") || !ProgramInstalled("telnet"))
      GTEST_SKIP() << "tmux or telnet is not installed";
    LayOutGameDir(dir.path());
    PlayerRecord foe = PlayerRecord::NewCharacter("Old Foe", "Grendel", 1);
    foe.Gold = kFoeGold;
    foe.GearBonus = foeGearBonus;
    WritePlayers(dir / "player.dat", {foe});

    SpawnOptions launch;
    launch.argv = {BuiltProgram("e2e_launcher").string(), BuiltProgram("soe").string(),
                   dir.path().string(), "Tess Telnet"};
    launch.stdoutPipe = true;
    // Today's terminals: the caller is sent UTF-8.
    launch.environment = {"SOE_CHARSET=utf8"};
    launcher = std::make_unique<ChildProcess>(launch);
    const auto portLine = launcher->ReadLine(After(kScreenWait));
    ASSERT_TRUE(portLine && portLine->rfind("PORT ", 0) == 0) << portLine.value_or("(nothing)");
    pane = std::make_unique<TmuxPane>(
        dir.path(), "exec env LANG=C.UTF-8 TERM=ansi telnet 127.0.0.1 " + portLine->substr(5));
  }

  // From the opening screen to the main menu with a new knight, Lancelot.
  void CreateKnight() {
    ASSERT_TRUE(pane->WaitFor("a door game of knights, gold and glory")) << pane->Screen();
    const std::string screen = pane->Screen();
    EXPECT_NE(screen.find("▄▀▀▀ ▄▀▀▄"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Sagas Test BBS"), std::string::npos) << screen;
    // The sysop's status line is never sent to the caller.
    EXPECT_EQ(screen.find("Sagas v2.1"), std::string::npos) << screen;

    // The opening screen stands for a few seconds by itself.
    ASSERT_TRUE(pane->WaitFor("What name shall the bards sing?")) << pane->Screen();
    pane->Type("lancelot");
    pane->Press("Enter");
    ASSERT_TRUE(pane->WaitFor("Lancelot is the name you want? (Y/N)")) << pane->Screen();
    pane->Type("y");
    ASSERT_TRUE(pane->WaitFor("(Any Key to Continue)")) << pane->Screen();
    ASSERT_TRUE(pane->PressUntil("Enter", "What is thy will, knight?")) << pane->Screen();
  }

  // The launcher's own verdict on the files, after soe has ended.
  void ExpectLauncherSatisfied() {
    EXPECT_EQ(launcher->ReadLine(After(kScreenWait)).value_or(""), "CALLER CONNECTED");
    EXPECT_EQ(launcher->ReadLine(After(kScreenWait)).value_or("(nothing)"), "LAUNCHER OK")
        << ReadFileBytes(dir / "soe.out");
    EXPECT_EQ(launcher->WaitForExit(After(kScreenWait)), 0);
  }

  test::ScratchDir dir;
  std::unique_ptr<ChildProcess> launcher;
  std::unique_ptr<TmuxPane> pane;
};

struct Matchup {
  const char* name;
  int16_t foeGearBonus;
  bool callerWins;
};

void PrintTo(const Matchup& matchup, std::ostream* out) { *out << matchup.name; }

class TelnetBattle : public TelnetCall, public ::testing::WithParamInterface<Matchup> {};

TEST_P(TelnetBattle, CreatesAKnightFightsABattleAndQuits) {
  ASSERT_NO_FATAL_FAILURE(Connect(GetParam().foeGearBonus));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(CreateKnight());

  pane->Type("b");
  ASSERT_TRUE(pane->WaitFor("Name the knight to battle:")) << pane->Screen();
  pane->Type("gren");
  pane->Press("Enter");
  ASSERT_TRUE(pane->WaitFor("Do you wish to battle Grendel? (Y/n)")) << pane->Screen();
  pane->Type("y");
  ASSERT_TRUE(pane->WaitFor("Your opponent is Grendel")) << pane->Screen();
  const std::string screen = FightToTheEnd(*pane);
  const bool won = GetParam().callerWins;
  ASSERT_NE(screen.find(won ? "You have Killed Grendel" : "You have been Killed by Grendel"),
            std::string::npos)
      << screen;

  ASSERT_TRUE(pane->WaitFor("(Any Key to Continue)")) << pane->Screen();
  // The door ends the call (the fallen knight's at once): the client sees
  // the connection close.
  const std::string closed = "Connection closed by foreign host.";
  if (won) {
    ASSERT_TRUE(pane->PressUntil("Enter", "What is thy will, knight?")) << pane->Screen();
    pane->Type("q");
    ASSERT_TRUE(pane->WaitFor(closed)) << pane->Screen();
  } else {
    ASSERT_TRUE(pane->PressUntil("Enter", closed)) << pane->Screen();
  }
  ExpectLauncherSatisfied();

  const auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 2u);
  const PlayerRecord& grendel = players[0];
  const PlayerRecord& lancelot = players[1];
  EXPECT_EQ(lancelot.UserName, "Tess Telnet");
  EXPECT_EQ(lancelot.Alias, "Lancelot");
  EXPECT_EQ(lancelot.KnightBattles, PlayerRecord::NewCharacter("", "", 0).KnightBattles - 1);
  // The loser's gold goes to the winner; none is made or lost.
  EXPECT_EQ(lancelot.Gold + grendel.Gold, kFoeGold + PlayerRecord::NewCharacter("", "", 0).Gold);
  EXPECT_EQ(grendel.Dead, won ? 'Y' : 'N');
  EXPECT_EQ(lancelot.Dead, won ? 'N' : 'Y');
  // One side lands every blow: the winner is never hit.
  EXPECT_EQ(lancelot.Health, won ? 100 : 0);
  if (won) {
    EXPECT_EQ(grendel.Gold, kFoeGold - kFoeGold * 3 / 10);
  }

  // Grendel learns of the fight at the next visit.
  const auto mailbox = ParseMailbox(ReadFileBytes(MailboxPath(dir.path(), 1)));
  ASSERT_EQ(mailbox.messages.size(), 1u);
  EXPECT_EQ(mailbox.messages[0].lines[0], "Lancelot");
  EXPECT_NE(mailbox.messages[0].lines[5].find("attacked"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TelnetBattle,
                         ::testing::Values(Matchup{"CallerWins", 0, true},
                                           Matchup{"CallerFalls", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller leaves without quitting: telnet's own "quit" closes the
// connection under the waiting main menu, and the door must notice.
TEST_F(TelnetCall, ACallerWhoClosesTheClientIsSavedOutOfTheGame) {
  ASSERT_NO_FATAL_FAILURE(Connect(0));
  if (IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(CreateKnight());
  ASSERT_EQ(ReadPlayers(dir / "player.dat").at(1).Online, 'Y');

  pane->Press("C-]");
  ASSERT_TRUE(pane->WaitFor("telnet>")) << pane->Screen();
  pane->Type("quit");
  pane->Press("Enter");
  ExpectLauncherSatisfied();

  const auto players = ReadPlayers(dir / "player.dat");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].Alias, "Lancelot");
  EXPECT_EQ(players[1].Online, 'N');
  EXPECT_EQ(players[1].Dead, 'N');
}

}  // namespace
}  // namespace soe::e2e
