// Real `soe` sessions and the real `soemaint /M` killed at each of their
// file-changing system calls in turn, before the call and just after it.
// After every kill the files must be whole, a follow-up visit and a
// nightly pass must run, and then each change must be there whole or not
// at all: both battle records changed or neither, gold and experience
// conserved, each message at most once, one character per caller, the
// retired player's mailbox gone exactly with the player.
//
// `make test` runs a few kill points of each scenario; `make crash` runs
// them all (the DISABLED_ form) and prints the number of bad kill points.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "tests/stress/caller_script.h"
#include "tests/stress/game_files.h"
#include "tests/stress/multi_node_run.h"
#include "tests/stress/syscall_tracer.h"
#include "tests/support/session_harness.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;
using Result = CallerScript::Result;

// One scenario: the game directory it starts from, what its caller does,
// and what must hold after the follow-ups.
struct Scenario {
  const char* name;
  LinkKind link = LinkKind::kDoor32Socket;
  bool replies = false;  // the caller answers the messages it is shown
  std::function<void(const fs::path& game)> prepare;
  std::function<void(CallerScript&, ScriptedClient&, const fs::path& game)> play;
  // Problems in the files once the follow-ups ran; `ranThrough` when the
  // session was not killed.
  std::function<std::vector<std::string>(const fs::path& game, bool ranThrough)> check;
};

PlayerRecord Character(int index) {
  PlayerRecord p =
      PlayerRecord::NewCharacter(MultiNodeRun::UserNameOf(index), MultiNodeRun::AliasOf(index),
                                 static_cast<int16_t>(index + 1));
  p.LastPlayed = TodayAsGameDate();
  p.Online = 'N';
  return p;
}

void TwoCharacters(const fs::path& game, bool defenderStronger) {
  std::vector<PlayerRecord> players{Character(0), Character(1)};
  if (defenderStronger) {
    players[1].WeaponGrade = 1;
    players[1].GearBonus = 50;
  }
  WritePlayers(game, players);
}

std::optional<PlayerRecord> ByIndex(const fs::path& game, int index) {
  return FindByAlias(ReadPlayers(game), MultiNodeRun::AliasOf(index));
}

// A line as the screen shows it: the colour codes dropped.
std::string Shown(std::string line) {
  std::erase_if(
      line, [](char c) { return std::string_view("~`@^|{}").find(c) != std::string_view::npos; });
  return line;
}

int BattleNotesFor(const fs::path& game, int number) {
  int notes = 0;
  for (const auto& m : MessagesWaitingFor(game, number))
    notes += ReadBattleNote({Shown(m.lines[5]), Shown(m.lines[6]), Shown(m.lines[7])}).isBattleNote
                 ? 1
                 : 0;
  return notes;
}

std::vector<std::string> BattleCheck(const fs::path& game, bool ranThrough) {
  std::vector<std::string> problems;
  const auto a = ByIndex(game, 0), d = ByIndex(game, 1);
  if (!a || !d) return {"a character is missing"};
  if (a->Gold + d->Gold != 2000 || a->Experience + d->Experience != 2000)
    problems.push_back("gold " + std::to_string(a->Gold) + " + " + std::to_string(d->Gold) +
                       ", experience " + std::to_string(a->Experience) + " + " +
                       std::to_string(d->Experience) + " not conserved");
  const bool fought = d->Gold != 1000;
  if ((a->Gold != 1000) != fought) problems.push_back("one battle record changed alone");
  if (BattleNotesFor(game, 2) != (fought ? 1 : 0))
    problems.push_back(std::to_string(BattleNotesFor(game, 2)) + " battle notes for " +
                       (fought ? "a battle" : "no battle"));
  if (ranThrough && !fought) problems.push_back("the battle that ran through is not stored");
  return problems;
}

int TokenCount(const fs::path& game, int number, const std::string& token) {
  int count = 0;
  for (const auto& m : MessagesWaitingFor(game, number))
    for (const auto& line : m.lines) count += line.find(token) != std::string::npos ? 1 : 0;
  return count;
}

constexpr int32_t kShopperGold = 100000;

// The sysop's F8, typed on the node's monitor socket as `soewatch` would;
// the watcher stays until the door has ended the call.
class SysopWatcher {
 public:
  explicit SysopWatcher(const fs::path& game)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (game / "node1.console").string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SysopWatcher() { ::close(fd_); }
  SysopWatcher(const SysopWatcher&) = delete;
  SysopWatcher& operator=(const SysopWatcher&) = delete;
  bool Type(std::string_view key) const {
    return connected_ && ::write(fd_, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A knight battle that the sysop ends with F8 at the fight menu (or that
// the stronger defender ends first).
void SysopEndsTheCallInAFight(CallerScript& s, ScriptedClient& client, const fs::path& game) {
  if (s.EnterGame() != Result::kAtMainMenu) return;
  client.Type("B");
  if (!client.WaitFor(kBattleName)) return;
  client.Type(MultiNodeRun::AliasOf(1) + "\r");
  if (!client.WaitFor(kYesNoWithDefault)) return;
  client.Type("Y");
  const auto at = client.WaitForAny({kFightMenu, kAnyKey});
  SysopWatcher sysop(game);
  if (at && *at == 0) {
    EXPECT_TRUE(sysop.Type("\x1b[19~")) << "the monitor socket is not there";
  }
  if (at && *at == 1) client.Type(" ");
  client.WaitForHangUpByDoor();
}

const Scenario kScenarios[] = {
    {"knight battle won", LinkKind::kDoor32Socket, false,
     [](const fs::path& g) { TwoCharacters(g, false); },
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu &&
           s.Battle(MultiNodeRun::AliasOf(1)) == Result::kAtMainMenu)
         s.Quit();
     },
     BattleCheck},
    {"knight battle lost", LinkKind::kDoor32Socket, false,
     [](const fs::path& g) { TwoCharacters(g, true); },
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu) s.Battle(MultiNodeRun::AliasOf(1));
     },
     BattleCheck},
    {"create", LinkKind::kDoor32Socket, false, [](const fs::path&) {},
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu) s.Quit();
     },
     [](const fs::path& g, bool) {
       std::vector<std::string> problems;
       int mine = 0;
       for (const auto& p : ReadPlayers(g))
         mine += NormalizedName(p.UserName) == NormalizedName(MultiNodeRun::UserNameOf(0)) ? 1 : 0;
       if (mine != 1) problems.push_back(std::to_string(mine) + " characters of the caller");
       return problems;
     }},
    {"send", LinkKind::kDoor32Socket, false, [](const fs::path& g) { TwoCharacters(g, false); },
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu &&
           s.SendMail(MultiNodeRun::AliasOf(1)) == Result::kAtMainMenu)
         s.Quit();
     },
     [](const fs::path& g, bool ranThrough) {
       std::vector<std::string> problems;
       const int copies = TokenCount(g, 2, "T1n1");
       if (copies > 1 || (ranThrough && copies != 1))
         problems.push_back("the message is there " + std::to_string(copies) + " times");
       return problems;
     }},
    {"read with replies", LinkKind::kDoor32Socket, true,
     [](const fs::path& g) {
       TwoCharacters(g, false);
       std::ofstream(MailboxPath(g, 1), std::ios::binary)
           << "Knight02\r\n2\r\n    \r\n    \r\n    \r\nT2n1 greets Knight01\r\n   \r\n   \r\n"
           << "Knight02\r\n2\r\n    \r\n    \r\n    \r\nT2n2 greets Knight01\r\n   \r\n   \r\n";
     },
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu) s.Quit();
     },
     [](const fs::path& g, bool ranThrough) {
       std::vector<std::string> problems;
       // The follow-up visit read whatever was left.
       if (!MessagesWaitingFor(g, 1).empty()) problems.push_back("messages still waiting");
       for (const char* reply : {"T1n1", "T1n2"}) {
         const int copies = TokenCount(g, 2, reply);
         if (copies > 1 || (ranThrough && copies != 1))
           problems.push_back(std::string("reply ") + reply + " is there " +
                              std::to_string(copies) + " times");
       }
       return problems;
     }},
    {"F8 at the fight menu", LinkKind::kDoor32Socket, false,
     [](const fs::path& g) { TwoCharacters(g, true); }, SysopEndsTheCallInAFight,
     [](const fs::path& g, bool ranThrough) {
       std::vector<std::string> problems = BattleCheck(g, false);
       const auto a = ByIndex(g, 0);
       if (!a) return problems;
       // Cut short, the fight is stored as fought so far, its battle used.
       if (a->Health < 100 && a->Health > 0 && a->KnightBattles != 1)
         problems.push_back("a fight cut short left the battle unused");
       if (ranThrough && a->KnightBattles != 1) problems.push_back("the battle was not charged");
       return problems;
     }},
    {"shop and quit with DOOR.SYS", LinkKind::kStdioPipes, false,
     [](const fs::path& g) {
       PlayerRecord rich = Character(0);
       rich.Gold = kShopperGold;
       WritePlayers(g, {rich});
     },
     [](CallerScript& s, ScriptedClient&, const fs::path&) {
       if (s.EnterGame() == Result::kAtMainMenu && s.Shop('W') == Result::kAtMainMenu) s.Quit();
     },
     [](const fs::path& g, bool ranThrough) {
       std::vector<std::string> problems;
       const auto a = ByIndex(g, 0);
       if (!a) return std::vector<std::string>{"the character is missing"};
       const bool bought = a->WeaponGrade == 1;
       if (bought != (a->Gold < kShopperGold) || (bought && a->GearBonus != 50))
         problems.push_back("gold " + std::to_string(a->Gold) + " with weapon grade " +
                            std::to_string(a->WeaponGrade));
       if (ranThrough && !bought) problems.push_back("the purchase that ran through is lost");
       return problems;
     }},
};

// What every kill must leave once the follow-ups ran, whatever the scenario.
std::vector<std::string> CommonProblems(const fs::path& game, const fs::path& nodeDir) {
  std::vector<std::string> problems = CheckFilesWhole(game);
  static const std::regex kHidden(R"(\..*\.tmp)");
  for (const fs::path& dir : {game, game / kMailDirName, nodeDir}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (std::regex_match(e.path().filename().string(), kHidden))
        problems.push_back("left behind: " + e.path().filename().string());
  }
  if (fs::exists(game / "player.jnl") && fs::file_size(game / "player.jnl") != 0)
    problems.push_back("the journal was not completed");
  for (const auto& p : ReadPlayers(game))
    if (p.Online != 'N') problems.push_back(p.Alias + " is still online");
  return problems;
}

NodeSetup NodeIn(const fs::path& root, int index, LinkKind link) {
  NodeSetup setup;
  setup.soePath = SoePath();
  setup.gameDir = root / "game";
  setup.nodeDir = root / "node";
  setup.node = index + 1;
  setup.userName = MultiNodeRun::UserNameOf(index);
  setup.link = link;
  return setup;
}

// Runs `run(point)` for every point on a few threads; returns how many
// reported problems, each reported as a failure naming `what` and the point.
int RunPoints(const std::string& what, const std::vector<KillPoint>& points, int calls,
              const std::function<std::vector<std::string>(const KillPoint&)>& run) {
  std::atomic<size_t> next{0};
  std::atomic<int> bad{0};
  std::mutex report;
  std::vector<std::thread> workers;
  const unsigned threads = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < points.size();) {
        const std::vector<std::string> problems = run(points[i]);
        if (problems.empty()) continue;
        ++bad;
        std::string text;
        for (const auto& p : problems) text += "\n  " + p;
        std::lock_guard lock(report);
        ADD_FAILURE() << what << ": killed "
                      << (points[i].when == KillWhen::kBefore ? "before" : "after") << " file call "
                      << points[i].call << " of " << calls << text;
      }
    });
  }
  for (auto& w : workers) w.join();
  std::printf("%s: %zu kill points, %d bad\n", what.c_str(), points.size(), bad.load());
  return bad;
}

// Every kill point of a run of `calls` file calls, or `sample` of them
// spread over it.
std::vector<KillPoint> KillPoints(int calls, int sample) {
  std::vector<KillPoint> points;
  for (int call = 1; call <= calls; ++call)
    for (KillWhen when : {KillWhen::kBefore, KillWhen::kAfter}) points.push_back({call, when});
  if (sample <= 0 || static_cast<int>(points.size()) <= sample) return points;
  std::vector<KillPoint> spread;
  for (int i = 0; i < sample; ++i)
    spread.push_back(
        points[(points.size() * static_cast<size_t>(2 * i + 1)) / static_cast<size_t>(2 * sample)]);
  return spread;
}

struct PointOutcome {
  TraceResult trace;
  std::vector<std::string> problems;
};

// One run of the scenario, killed at `point` (or not at all), then the
// follow-ups and the checks.
PointOutcome RunKilled(const Scenario& scenario, std::optional<KillPoint> point) {
  test::ScratchDir scratch;
  const fs::path game = scratch.path() / "game";
  PrepareGameDirectory(game);
  scenario.prepare(game);
  PointOutcome outcome;
  {
    NodeSetup setup = NodeIn(scratch.path(), 0, scenario.link);
    setup.stopBeforeExec = true;
    ScriptedClient client(setup);
    std::thread tracer([&] { outcome.trace = TraceFileCalls(client.pid(), point); });
    CallerLog log;
    log.alias = MultiNodeRun::AliasOf(0);
    log.node = 1;
    log.created = fs::exists(game / kPlayerFileName);
    CallerScript script(client, log);
    script.replyToMessages = scenario.replies;
    scenario.play(script, client, game);
    client.HangUp();
    tracer.join();
  }
  if (!outcome.trace.traced) return outcome;
  // The follow-ups: the same caller again, then the nightly pass.
  {
    ScriptedClient client(NodeIn(scratch.path(), 0, scenario.link));
    CallerLog log;
    log.alias = MultiNodeRun::AliasOf(0);
    log.node = 1;
    log.nextToken = 100;
    CallerScript script(client, log);
    script.replyToMessages = false;
    const Result r = script.EnterGame();
    if (r == Result::kAtMainMenu) script.Quit();
    if (r == Result::kStuck) outcome.problems.push_back("the follow-up visit got stuck");
    if (client.WaitForExit() != 0) outcome.problems.push_back("the follow-up visit failed");
  }
  if (RunSoemaint(game, scratch.path() / "soemaint.log") != 0)
    outcome.problems.push_back("soemaint /M failed");
  for (auto& p : CommonProblems(game, scratch.path() / "node")) outcome.problems.push_back(p);
  for (auto& p : scenario.check(game, !outcome.trace.killed)) outcome.problems.push_back(p);
  return outcome;
}

// Every kill point of `scenario`, or `sample` of them spread over the
// session, run side by side; the bad ones are reported.
int BadKillPoints(const Scenario& scenario, int sample) {
  const PointOutcome whole = RunKilled(scenario, std::nullopt);
  if (!whole.trace.traced) {
    ADD_FAILURE() << "ptrace is not allowed here";
    return 0;
  }
  EXPECT_EQ(whole.problems, std::vector<std::string>{}) << scenario.name << " without a kill";
  return RunPoints(scenario.name, KillPoints(whole.trace.fileCalls, sample), whole.trace.fileCalls,
                   [&](const KillPoint& point) { return RunKilled(scenario, point).problems; });
}

// The nightly pass: five players, two of them retiring with mail.
void NightGame(const fs::path& game) {
  PrepareGameDirectory(game);
  std::vector<PlayerRecord> players;
  for (int i = 0; i < 5; ++i) {
    PlayerRecord p = Character(i);
    p.DaysAbsent = static_cast<int16_t>(std::vector<int>{0, 5, 12, 13, 15}[i]);
    if (i == 1) {
      p.Dead = 'Y';
      p.Health = 0;
    }
    players.push_back(p);
  }
  WritePlayers(game, players);
  for (int number : {1, 4, 5})
    std::ofstream(MailboxPath(game, number), std::ios::binary)
        << "Knight0" << number << "\r\n 9 \r\n\r\n\r\n\r\nHello\r\n\r\n\r\n";
}

// soemaint /M in `game`, stopped before its exec for the tracer.
pid_t StartStoppedSoemaint(const fs::path& game) {
  const std::string program = SoemaintPath().string(), dir = game.string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0 ||
        ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::raise(SIGSTOP);
    ::execl(program.c_str(), program.c_str(), "/M", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

struct NightStates {
  std::string once;
};

// The player file after one clean pass; a second on the same night
// changes nothing.
NightStates CleanNights() {
  test::ScratchDir scratch;
  const fs::path game = scratch.path() / "game";
  NightGame(game);
  NightStates states;
  RunSoemaint(game, scratch.path() / "log");
  states.once = ReadFileText(game / kPlayerFileName);
  RunSoemaint(game, scratch.path() / "log");
  EXPECT_EQ(ReadFileText(game / kPlayerFileName), states.once) << "a second pass the same night";
  return states;
}

std::vector<std::string> NightKilledAt(const NightStates& clean, std::optional<KillPoint> point,
                                       TraceResult& trace) {
  test::ScratchDir scratch;
  const fs::path game = scratch.path() / "game";
  NightGame(game);
  trace = TraceFileCalls(StartStoppedSoemaint(game), point);
  std::vector<std::string> problems;
  // Before anything completes it: a mailbox is gone only once its
  // owner's retirement is in the player file.
  if ((!fs::exists(MailboxPath(game, 4)) || !fs::exists(MailboxPath(game, 5))) &&
      ReadFileText(game / kPlayerFileName) != clean.once)
    problems.push_back("a retired player's mailbox went before the new player file");
  if (RunSoemaint(game, scratch.path() / "log") != 0) problems.push_back("soemaint /M failed");
  const std::string now = ReadFileText(game / kPlayerFileName);
  // Killed before its change was committed the pass did nothing and the
  // run again is the night's pass; killed after, the next locker completed
  // it and the run again finds the night done.
  if (now != clean.once) problems.push_back("the player file is not that of one pass");
  if (fs::exists(MailboxPath(game, 4)) || fs::exists(MailboxPath(game, 5)))
    problems.push_back("a retired player's mailbox is still there");
  if (!fs::exists(MailboxPath(game, 1))) problems.push_back("a player's mailbox is gone");
  for (auto& p : CommonProblems(game, game)) problems.push_back(p);
  return problems;
}

int BadNightKillPoints(int sample) {
  const NightStates clean = CleanNights();
  TraceResult whole;
  const auto wholeProblems = NightKilledAt(clean, std::nullopt, whole);
  if (!whole.traced) {
    ADD_FAILURE() << "ptrace is not allowed here";
    return 0;
  }
  EXPECT_EQ(wholeProblems, std::vector<std::string>{});
  return RunPoints("soemaint /M", KillPoints(whole.fileCalls, sample), whole.fileCalls,
                   [&](const KillPoint& point) {
                     TraceResult trace;
                     return NightKilledAt(clean, point, trace);
                   });
}

TEST(CrashPointsOfTheNightlyPass, AFewKillPointsEndAsOnePass) {
  EXPECT_EQ(BadNightKillPoints(3), 0);
}

TEST(CrashPointsOfTheNightlyPass, DISABLED_EveryKillPointEndsAsOnePass) {
  EXPECT_EQ(BadNightKillPoints(0), 0);
}

class CrashPoints : public testing::TestWithParam<size_t> {};

TEST_P(CrashPoints, AFewKillPointsLeaveEveryChangeWholeOrNotAtAll) {
  EXPECT_EQ(BadKillPoints(kScenarios[GetParam()], 3), 0);
}

TEST_P(CrashPoints, DISABLED_EveryKillPointLeavesEveryChangeWholeOrNotAtAll) {
  EXPECT_EQ(BadKillPoints(kScenarios[GetParam()], 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CrashPoints, testing::Range<size_t>(0, std::size(kScenarios)),
                         [](const testing::TestParamInfo<size_t>& info) {
                           std::string name = kScenarios[info.param].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace soe::stress
