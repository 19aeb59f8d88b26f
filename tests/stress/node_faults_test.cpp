// Real nodes that meet the faults of a BBS machine: killed outright, a
// caller who hangs up in the middle of a fight, a disk that fills up.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "tests/stress/node_fixture.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

constexpr int kExitKilled = 128 + 9;

uint32_t Seed() {
  const char* text = std::getenv("SOE_STRESS_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1u;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A visit that does a bit of everything, for a node that may be killed at
// any key.
void PlayARound(CallerScript& script, const std::string& other) {
  using Result = CallerScript::Result;
  const std::function<Result()> steps[] = {
      [&] { return script.Arena(2); },        [&] { return script.Battle(other); },
      [&] { return script.SendMail(other); }, [&] { return script.Shop('W'); },
      [&] { return script.Statistics(); },    [&] { return script.Quit(); },
  };
  Result result = script.EnterGame();
  for (const auto& step : steps) {
    if (result != Result::kAtMainMenu) return;
    result = step();
  }
}

// Each caller's node is killed at a random key of a visit, then the
// caller comes back; the callers run side by side.
TEST_F(RealNodes, NodesKilledAtRandomKeysLeaveWholeFilesAndTheNextVisitWorks) {
  const uint32_t seed = Seed();
  constexpr int kCallers = 4, kRounds = 2;
  AddCharacters(kCallers);
  std::vector<CallerLog> scratchLogs;  // a killed visit's account is not kept
  for (int i = 0; i < kCallers; ++i) scratchLogs.push_back(Log(i));
  std::vector<std::thread> callers;
  for (int index = 0; index < kCallers; ++index) {
    callers.emplace_back([&, index] {
      std::mt19937 draws(seed * 31u + static_cast<uint32_t>(index));
      CallerLog& log = scratchLogs[static_cast<size_t>(index)];
      for (int round = 0; round < kRounds; ++round) {
        const int keys = 1 + static_cast<int>(draws() % 30);
        const std::string where = "seed " + std::to_string(seed) + ", " + log.alias +
                                  " killed after " + std::to_string(keys) + " keys";
        {
          ScriptedClient client(
              Node(index, round % 2 == 0 ? LinkKind::kDoor32Socket : LinkKind::kStdioPipes));
          client.KillAfterKeys(keys);
          CallerScript script(client, log);
          PlayARound(script, MultiNodeRun::AliasOf((index + 1) % kCallers));
          const int status = client.WaitForExit();
          EXPECT_TRUE(status == 0 || status == kExitKilled) << where << ": status " << status;
        }
        // The next visit of the same caller gets in (or is told it is dead).
        log.problems.clear();
        ScriptedClient client(Node(index));
        CallerScript script(client, log);
        script.replyToMessages = false;
        const CallerScript::Result result = script.EnterGame();
        EXPECT_NE(result, CallerScript::Result::kStuck) << where << "\n" << Lines(log.problems);
        if (result == CallerScript::Result::kAtMainMenu) script.Quit();
        EXPECT_EQ(client.WaitForExit(), 0) << where << "\n" << Lines(log.problems);
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(Lines(CheckFilesWhole(game())), "") << "seed " << seed;
  for (int i = 0; i < kCallers; ++i) EXPECT_EQ(Record(i).Online, 'N') << i;
}

// The BBS ending a node with SIGHUP (its line hung up) or SIGTERM (its own
// shut-down) at the main menu: the node takes it as loss of carrier, saves
// the player out of the game and ends normally.
TEST_F(RealNodes, HangUpAndTerminateSignalsSaveThePlayerOutOfTheGame) {
  AddCharacters(1);
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    Caller caller = Enter(0);
    ASSERT_EQ(Record(0).Online, 'Y');
    ASSERT_EQ(::kill(caller.client->pid(), signal), 0);
    EXPECT_EQ(caller.client->WaitForExit(), 0) << Problems(0);
    EXPECT_EQ(Record(0).Online, 'N');
  }
}

enum class FightKind { kArena, kKnightBattle };

void PrintTo(FightKind kind, std::ostream* out) {
  *out << (kind == FightKind::kArena ? "arena" : "knight battle");
}

class CallerHangsUp : public RealNodes, public testing::WithParamInterface<FightKind> {};

// The fight ends where the caller left it: a caller gone at the fight menu
// is stored as fought so far, the day's fight used; one felled by the first
// blow (or who felled the foe with it) is stored with that outcome.
TEST_P(CallerHangsUp, InTheMiddleOfAFightAndThePlayerIsSaved) {
  const bool battle = GetParam() == FightKind::kKnightBattle;
  AddCharacters(2);
  Caller caller = Enter(0);
  if (battle) {
    caller.client->Type("B");
    ASSERT_TRUE(caller.client->WaitFor(kBattleName));
    caller.client->Type("Knight02\r");
  } else {
    caller.client->Type("I");
  }
  ASSERT_TRUE(caller.client->WaitFor(kYesNoWithDefault)) << caller.client->ScreenDump();
  caller.client->Type("Y");
  ASSERT_TRUE(caller.client->WaitForAny({kFightMenu, kAnyKey})) << caller.client->ScreenDump();
  caller.client->HangUp();
  EXPECT_EQ(caller.client->WaitForExit(), 0);

  const PlayerRecord player = Record(0);
  EXPECT_EQ(player.Online, 'N');
  if (!battle) {
    EXPECT_EQ(player.ArenaFights, 29);
    // Below 20000 experience only the surprise attack hits the player, and
    // no knight falls to one blow: a caller who is not dead has neither won
    // nor lost anything.
    if (player.Dead != 'Y') {
      EXPECT_EQ(player.Health, 100);
      EXPECT_EQ(player.Gold, 1000);
      EXPECT_EQ(player.Experience, 1000);
    }
    return;
  }
  // With equal gear the attacker always hits: the victim falls to the
  // first blow, or the fight stops with the victim hurt but alive, whose
  // stored record the fight never touches.
  const PlayerRecord victim = Record(1);
  EXPECT_EQ(player.KnightBattles, 1);
  EXPECT_EQ(player.Health, 100);
  const auto notes = MessagesWaitingFor(game(), victim.PlayerNumber);
  if (victim.Dead != 'Y') {
    EXPECT_EQ(victim.Gold, 1000);
    EXPECT_EQ(player.Gold, 1000);
    EXPECT_EQ(player.Experience, 1000);
    EXPECT_TRUE(notes.empty());
    return;
  }
  ASSERT_EQ(notes.size(), 1u);
  const std::string stolen = notes[0].lines[6];
  EXPECT_NE(stolen.find("stole }" + std::to_string(1000 - victim.Gold) + "} gold!"),
            std::string::npos)
      << stolen;
  EXPECT_EQ(player.Gold - 1000, 1000 - victim.Gold);
  EXPECT_EQ(player.Experience - 1000, 1000 - victim.Experience);
}

INSTANTIATE_TEST_SUITE_P(RealNodes, CallerHangsUp,
                         testing::Values(FightKind::kArena, FightKind::kKnightBattle),
                         [](const auto& info) {
                           return info.param == FightKind::kArena ? "InTheArena"
                                                                  : "InAKnightBattle";
                         });

// How much room the file-size limit leaves beyond the file that is written.
struct DiskFullCase {
  const char* name;
  bool mail;  // a message to a full mailbox, else a new character
  long room;
};

void PrintTo(const DiskFullCase& c, std::ostream* out) { *out << c.name; }

class DiskFull : public RealNodes, public testing::WithParamInterface<DiskFullCase> {};

// The write that does not fit ends the game through its error handler
// with error 61 ("Disk Full"), and no record or message is left half
// written.
TEST_P(DiskFull, EndsThroughTheErrorHandlerAndDamagesNothing) {
  const DiskFullCase c = GetParam();
  AddCharacters(2);
  fs::path written = game() / kPlayerFileName;
  if (c.mail) {
    written = MailboxPath(game(), Record(1).PlayerNumber);
    MailMessage old;
    old.lines = {"Knight01", " 1 ", "    ", "    ", "    ", "An older message", "   ", "   "};
    std::string box;
    for (int i = 0; i < 20; ++i) box += old.Encode();
    std::ofstream(written, std::ios::binary) << box;
  }
  const std::string before = ReadFileText(written);
  const std::string playersBefore = ReadFileText(game() / kPlayerFileName);

  NodeSetup setup = Node(c.mail ? 0 : 2);
  setup.fileSizeLimit = static_cast<long>(before.size()) + c.room;
  ScriptedClient client(setup);
  CallerScript script(client, Log(c.mail ? 0 : 2));
  script.replyToMessages = false;
  if (c.mail) {
    ASSERT_EQ(script.EnterGame(), CallerScript::Result::kAtMainMenu) << Problems(0);
    script.SendMail("Knight02");
  } else {
    script.EnterGame();
  }
  EXPECT_TRUE(client.SeenHas("An ERROR has occurred...Exiting Sagas of Eld")) << client.Seen();
  EXPECT_EQ(client.WaitForExit(), 1);
  EXPECT_NE(ReadFileText(game() / "sagas.err").find("ERROR #61 on "), std::string::npos);
  EXPECT_EQ(ReadFileText(written), before);
  if (c.mail) {
    EXPECT_EQ(ReadFileText(game() / kPlayerFileName).size(), playersBefore.size());
  }
  EXPECT_EQ(Lines(CheckFilesWhole(game())), "");
}

INSTANTIATE_TEST_SUITE_P(RealNodes, DiskFull,
                         testing::Values(DiskFullCase{"NewCharacterNoRoom", false, 0},
                                         DiskFullCase{"NewCharacterHalfARecord", false, 64},
                                         DiskFullCase{"MessageNoRoom", true, 0},
                                         DiskFullCase{"MessageHalfOfIt", true, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soe::stress
