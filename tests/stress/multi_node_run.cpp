/*
 * Plays several callers at once against one game directory, then compares the files left there
 * with what the callers' screens showed. Run gives each node a thread and maintenance one more;
 * they share a count of finished sessions under a mutex, and each caller writes to its own log.
 * The checks read the logs and the list of maintenance passes without a lock, so Problems and
 * Summary may be called only once Run has returned.
 */
#include "tests/stress/multi_node_run.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/stress/game_files.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

const std::regex kToken(R"(T[0-9]+n[0-9]+)");

// Takes the first token in the line, such as T3n12, or gives an empty string, by which CheckMail
// passes over battle notes and other text without one.
std::string TokenIn(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, kToken) ? m.str() : std::string();
}

std::array<std::string, 3> TextLines(const MailMessage& m) {
  return {TrimTrailingBlanks(m.lines[5]), TrimTrailingBlanks(m.lines[6]),
          TrimTrailingBlanks(m.lines[7])};
}

// The colour codes a stored battle note carries are not shown on screen.
std::array<std::string, 3> WithoutColourCodes(std::array<std::string, 3> lines) {
  // Both code characters go wherever they stand, so "}}Knight01" becomes "Knight01".
  for (auto& line : lines) std::erase_if(line, [](char c) { return c == '}' || c == '^'; });
  return lines;
}

}  // namespace

std::string MultiNodeRun::AliasOf(int index) {
  // Numbers below 10 get a leading zero: index 0 gives Knight01, 9 gives Knight10 and 99 gives
  // Knight100.
  const std::string number = std::to_string(index + 1);
  return "Knight" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
}

std::string MultiNodeRun::UserNameOf(int index) {
  return "Stress Caller " + std::to_string(index + 1);
}

// The logs get their full size here, before any thread starts, so the reference a session keeps to
// its own entry stays valid while the other callers run.
MultiNodeRun::MultiNodeRun(const StressPlan& plan, const fs::path& root)
    : plan_(plan), root_(root), gameDir_(root / "game"), logs_(static_cast<size_t>(plan.nodes)) {
  PrepareGameDirectory(gameDir_);
  for (int i = 0; i < plan.nodes; ++i) {
    logs_[static_cast<size_t>(i)].alias = AliasOf(i);
    logs_[static_cast<size_t>(i)].node = i + 1;
  }
}

void MultiNodeRun::Run() {
  // The game date is taken before and after the run. If they differ, CheckOnlineAndDead leaves out
  // its check of the dead.
  const std::string day = TodayAsGameDate();
  std::vector<std::thread> callers;
  for (int i = 0; i < plan_.nodes; ++i) callers.emplace_back([this, i] { RunCaller(i); });
  std::thread maintenance([this] { RunMaintenance(); });
  for (auto& t : callers) t.join();
  {
    // With the callers joined, the count stands at its full total, no lower than any threshold
    // RunMaintenance waits for, so the join below cannot hang on a wait.
    std::lock_guard lock(mutex_);
    finished_ = plan_.nodes * plan_.sessionsPerNode;
  }
  progress_.notify_all();
  maintenance.join();
  sameDay_ = TodayAsGameDate() == day;
}

void MultiNodeRun::RunCaller(int index) {
  // Each caller draws from a generator of its own, so its choices do not depend on how the threads
  // interleave. Plan seed 1 gives callers 0 and 1 the seeds 7919 and 7920.
  std::mt19937 draws(plan_.seed * 7919u + static_cast<uint32_t>(index));
  for (int session = 0; session < plan_.sessionsPerNode; ++session) {
    RunOneSession(index, session, draws());
    {
      // A session counts as finished even if it got stuck or failed; otherwise RunMaintenance
      // could wait for a number that never comes.
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    progress_.notify_all();
  }
}

// A caller's visit: in, a shuffled round of the activities, the
// statistics, out.
void MultiNodeRun::RunOneSession(int index, int session, uint32_t draw) {
  CallerLog& log = logs_[static_cast<size_t>(index)];
  std::mt19937 rng(draw);
  const auto other = [&] {
    // Draws from one fewer than all the nodes and steps over the caller itself: with 4 nodes and
    // index 1, picks 0, 1 and 2 become 0, 2 and 3. The plan needs at least two nodes, as the
    // modulus would be zero with one.
    const int pick = static_cast<int>(rng() % static_cast<uint32_t>(plan_.nodes - 1));
    return AliasOf(pick >= index ? pick + 1 : pick);
  };
  NodeSetup setup;
  setup.soePath = SoePath();
  setup.gameDir = gameDir_;
  setup.nodeDir = root_ / "nodes" / std::to_string(index + 1);
  setup.node = index + 1;
  setup.userName = UserNameOf(index);
  // Callers next to each other use different links in the same round, and each caller changes link
  // from one session to the next.
  setup.link = (index + session) % 2 == 0 ? LinkKind::kDoor32Socket : LinkKind::kStdioPipes;
  ScriptedClient client(setup);
  CallerScript script(client, log);
  script.replyToMessages = rng() % 2 == 0;

  using Step = std::function<CallerScript::Result()>;
  // The random choices inside a step are drawn when it runs, not when the list is built, so they
  // also depend on the shuffled order.
  std::vector<Step> steps = {
      [&] { return script.Arena(1 + static_cast<int>(rng() % 4)); },
      [&] { return script.Battle(other()); },
      [&] { return script.SendMail(other()); },
      [&] { return script.Shop(rng() % 2 == 0 ? 'A' : 'W'); },
      [&] { return script.Statistics(); },
  };
  std::shuffle(steps.begin(), steps.end(), rng);
  // Added after the shuffle, so a visit that completes its round looks at the figures once more
  // when all other steps are done.
  steps.push_back([&] { return script.Statistics(); });

  // Every step starts from the main menu. Any other result ends the round, and the lines below
  // decide whether to quit, give up or only wait for the door.
  CallerScript::Result result = script.EnterGame();
  for (const Step& step : steps) {
    if (result != CallerScript::Result::kAtMainMenu) break;
    result = step();
  }
  if (result == CallerScript::Result::kAtMainMenu) result = script.Quit();
  if (result == CallerScript::Result::kStuck) return;  // the door is killed with the client
  const int status = client.WaitForExit();
  if (status != 0)
    log.problems.push_back(log.alias + "'s door ended with status " + std::to_string(status));
}

void MultiNodeRun::RunMaintenance() {
  const int total = plan_.nodes * plan_.sessionsPerNode;
  for (int run = 1; run <= plan_.maintenanceRuns; ++run) {
    {
      std::unique_lock lock(mutex_);
      // Spreads the passes over the run: 20 sessions and 3 passes put them after 5, 10 and 15
      // finished sessions, while other callers may still be playing. The condition is tested
      // before sleeping, so a notification sent earlier is not missed.
      progress_.wait(lock, [&] { return finished_ >= run * total / (plan_.maintenanceRuns + 1); });
    }
    MaintenanceRun m;
    // Taken from the steady clock, so a change of the system time cannot upset the comparison with
    // the battles' start times in CheckOnlineAndDead.
    m.started = std::chrono::steady_clock::now();
    m.status = RunSoemaint(gameDir_, root_ / "soemaint.log");
    m.ended = std::chrono::steady_clock::now();
    maintenance_.push_back(m);
  }
}

// An empty list means the run held together. The callers' own complaints come first, then exit
// statuses and error files, then the checks that set logs against game files.
std::vector<std::string> MultiNodeRun::Problems() const {
  std::vector<std::string> problems;
  for (const auto& log : logs_)
    problems.insert(problems.end(), log.problems.begin(), log.problems.end());
  for (const auto& m : maintenance_)
    if (m.status != 0) problems.push_back("soemaint /M ended with " + std::to_string(m.status));
  for (const auto& p : CheckFilesWhole(gameDir_)) problems.push_back(p);
  // A door has nothing to say on its error stream in a run without faults.
  for (int i = 0; i < plan_.nodes; ++i) {
    const fs::path err = root_ / "nodes" / std::to_string(i + 1) / "door.err";
    if (fs::exists(err) && fs::file_size(err) > 0)
      problems.push_back(AliasOf(i) + "'s door said: " + ReadFileText(err));
  }
  // The mere existence of one of these files is a problem, even when it is empty.
  for (const char* log : {"sagas.err", "LINTEL.ERR"})
    if (fs::exists(gameDir_ / log))
      problems.push_back(std::string(log) + ": " + ReadFileText(gameDir_ / log));
  CheckLedgers(problems);
  CheckMail(problems);
  CheckBattles(problems);
  CheckOnlineAndDead(problems);
  return problems;
}

// Each record holds what its caller's screens added up to, plus the
// battle notes about it that nobody has read yet.
void MultiNodeRun::CheckLedgers(std::vector<std::string>& problems) const {
  const auto players = ReadPlayers(gameDir_);
  for (const auto& log : logs_) {
    if (!log.created) continue;
    const auto record = FindByAlias(players, log.alias);
    if (!record) {
      problems.push_back(log.alias + " has no record");
      continue;
    }
    // The figures in a note are signed from its reader's side: a log at 500 gold with an unread
    // note of -120 expects 380 in the record. Every waiting message is added in, so one that is no
    // battle note must count as zero.
    int64_t gold = log.gold, experience = log.experience;
    for (const auto& m : MessagesWaitingFor(gameDir_, record->PlayerNumber)) {
      const NoteEffect note = ReadBattleNote(WithoutColourCodes(TextLines(m)));
      gold += note.gold;
      experience += note.experience;
    }
    if (record->Gold != gold || record->Experience != experience) {
      std::string trail;
      for (const auto& t : log.trail) trail += "\n  " + t;
      problems.push_back(log.alias + " holds gold " + std::to_string(record->Gold) +
                         " and experience " + std::to_string(record->Experience) +
                         "; its screens and notes add up to " + std::to_string(gold) + " and " +
                         std::to_string(experience) + trail);
    }
  }
}

// Every message sent reaches its addressee exactly once: shown on its
// screen or still waiting in its files.
void MultiNodeRun::CheckMail(std::vector<std::string>& problems) const {
  const auto players = ReadPlayers(gameDir_);
  // A reader is entered once for each time the message turns up, so a second delivery to the same
  // person shows as two entries.
  std::map<std::string, std::vector<std::string>> received;  // token -> readers
  for (const auto& log : logs_)
    for (const auto& shown : log.shown)
      if (const std::string t = TokenIn(shown.lines[0]); !t.empty())
        received[t].push_back(log.alias);
  for (const auto& p : players)
    for (const auto& m : MessagesWaitingFor(gameDir_, p.PlayerNumber))
      if (const std::string t = TokenIn(m.lines[5]); !t.empty())
        received[t].push_back(TrimTrailingBlanks(p.Alias));
  size_t sent = 0;
  for (const auto& log : logs_) {
    for (const auto& s : log.sent) {
      ++sent;
      const auto it = received.find(s.token);
      const std::vector<std::string> readers =
          it == received.end() ? std::vector<std::string>{} : it->second;
      // Comparing the whole list catches a lost message (no readers), a repeated one (the
      // addressee twice) and a stray one (somebody else) in one test.
      if (readers != std::vector<std::string>{s.to})
        problems.push_back("message " + s.token + " from " + s.from + " to " + s.to + " reached " +
                           std::to_string(readers.size()) + " readers");
    }
  }
  // The reverse check: a token found on a screen or in a mailbox must be in some caller's list of
  // sent messages.
  for (const auto& [token, readers] : received) {
    const bool known = std::any_of(logs_.begin(), logs_.end(), [&](const CallerLog& l) {
      return std::any_of(l.sent.begin(), l.sent.end(),
                         [&](const MessageSent& s) { return s.token == token; });
    });
    if (!known) problems.push_back("message " + token + " was never sent");
  }
}

// In every battle the loser's note and the winner's screen name the same
// gold and experience, and every note belongs to a battle.
void MultiNodeRun::CheckBattles(std::vector<std::string>& problems) const {
  const auto players = ReadPlayers(gameDir_);
  struct NoteSeen {
    std::string reader;
    NoteEffect effect;
    bool matched = false;
  };
  // Notes come from two places, those already shown and those still waiting. Only the stored ones
  // need their colour codes removed before they are read.
  std::vector<NoteSeen> notes;
  for (const auto& log : logs_)
    for (const auto& shown : log.shown)
      if (const NoteEffect e = ReadBattleNote(shown.lines); e.isBattleNote)
        notes.push_back({log.alias, e});
  for (const auto& p : players)
    for (const auto& m : MessagesWaitingFor(gameDir_, p.PlayerNumber))
      if (const NoteEffect e = ReadBattleNote(WithoutColourCodes(TextLines(m))); e.isBattleNote)
        notes.push_back({TrimTrailingBlanks(p.Alias), e});
  for (const auto& log : logs_) {
    for (const auto& b : log.battles) {
      const auto it = std::find_if(notes.begin(), notes.end(), [&](const NoteSeen& n) {
        // A note already matched is passed over, so two battles with equal figures need two notes.
        // Amounts are compared by size, as the note's carry a sign: -120 gold in a note fits a
        // battle for 120.
        return !n.matched && n.reader == b.opponent && n.effect.attacker == b.attacker &&
               n.effect.readerWasKilled == b.attackerWon && std::abs(n.effect.gold) == b.gold &&
               std::abs(n.effect.experience) == b.experience;
      });
      // A battle whose opponent came into the game meanwhile takes nothing
      // and leaves no note.
      const bool empty = b.gold == 0 && b.experience == 0;
      // An empty battle may go without a note, but if one fits it is still marked, or the loop
      // below would report it as unexplained.
      if (it == notes.end() && !empty)
        problems.push_back("no note to " + b.opponent + " matches " + b.attacker +
                           (b.attackerWon ? "'s win: " : "'s loss: ") + std::to_string(b.gold) +
                           " gold, " + std::to_string(b.experience) + " experience");
      else if (it != notes.end())
        it->matched = true;
    }
  }
  for (const auto& n : notes)
    if (!n.matched)
      problems.push_back(n.reader + " has a note from " + n.effect.attacker +
                         " that no battle explains");
}

// Everyone quit: nobody is online. Whoever fell in a battle after the last
// maintenance pass is still dead.
void MultiNodeRun::CheckOnlineAndDead(std::vector<std::string>& problems) const {
  const auto players = ReadPlayers(gameDir_);
  for (const auto& p : players)
    if (p.Online != 'N') problems.push_back(TrimTrailingBlanks(p.Alias) + " is left online");
  if (!sameDay_) return;  // midnight revived everyone
  // With no maintenance pass this stays at the clock's zero point, and the battles are checked
  // from the start of the run.
  TimePoint lastPass{};
  for (const auto& m : maintenance_) lastPass = std::max(lastPass, m.ended);
  for (const auto& log : logs_) {
    for (const auto& b : log.battles) {
      // A battle begun before the last pass ended may have been over when that pass revived the
      // loser, so it says nothing about who should be dead now.
      if (b.begun <= lastPass) continue;
      const std::string& loser = b.attackerWon ? b.opponent : b.attacker;
      const auto record = FindByAlias(players, loser);
      // A loser without a record is passed over here; CheckLedgers reports that for each character
      // created.
      if (record && !record->IsDeadToday())
        problems.push_back(loser + " fell to " + (b.attackerWon ? b.attacker : b.opponent) +
                           " but is alive again");
    }
  }
}

std::string MultiNodeRun::Summary() const {
  // The totals come from the callers' logs alone. Messages still waiting count as sent but not as
  // shown, while battle notes read on screen add to those shown, so the two numbers need not
  // agree.
  size_t battles = 0, won = 0, sent = 0, shown = 0;
  for (const auto& log : logs_) {
    battles += log.battles.size();
    won += static_cast<size_t>(std::count_if(log.battles.begin(), log.battles.end(),
                                             [](const BattleSeen& b) { return b.attackerWon; }));
    sent += log.sent.size();
    shown += log.shown.size();
  }
  std::ostringstream s;
  s << plan_.nodes << " nodes x " << plan_.sessionsPerNode << " sessions, " << maintenance_.size()
    << " maintenance passes: " << battles << " knight battles (" << won << " won by the attacker), "
    << sent << " messages sent, " << shown << " messages shown";
  return s.str();
}

}  // namespace soe::stress
