// Whole soe processes, each with its caller on a DOOR32.SYS socket, on one
// game directory with a full player file: what a menu redraw and a ranking
// page cost from key to prompt against a process that writes the same bytes
// at once, paging through every ranking page, what idle callers cost (1,
// 16, 64 and 256 nodes), how long 256 callers logging in at once take
// against one alone, and the echo of typed keys with 64 callers typing.

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/report_line.h"
#include "bench/timing.h"
#include "tests/stress/caller_script.h"
#include "tests/stress/game_files.h"

namespace {

namespace fs = std::filesystem;
using namespace soe::stress;

constexpr int kRounds = 200;
constexpr double kIdleWindow = 10;
constexpr int kEchoCallers = 64;
constexpr int kKeysPerTypist = 100;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string UserName(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Bench Caller %03d", i + 1);
  return text;
}

std::string InputAt(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f\x1b[0;30;40m\x1b[0m";
}
const std::string kMenuPrompt = InputAt(18, 48);
const std::string kPausePrompt = InputAt(22, 1);

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// CPU time a process has run, from the scheduler, in seconds.
double RunSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// The callers' characters at the end of a full player file: every log-in
// reads all of it.
void PrepareGame(const fs::path& game, int callers) {
  PrepareGameDirectory(game);
  std::vector<soe::PlayerRecord> players;
  for (int i = 0; i < soe::bench::kFullFileRecords - callers; ++i)
    players.push_back(soe::PlayerRecord::NewCharacter("Resting " + std::to_string(i),
                                                      "Rester" + std::to_string(i),
                                                      static_cast<int16_t>(callers + 1 + i)));
  for (int i = 0; i < callers; ++i)
    players.push_back(soe::PlayerRecord::NewCharacter(UserName(i), "Bencher" + std::to_string(i),
                                                      static_cast<int16_t>(i + 1)));
  WritePlayers(game, players);
}

struct Caller {
  std::unique_ptr<ScriptedClient> client;
  CallerLog log;
  std::unique_ptr<CallerScript> script;
  double loginSeconds = 0;
  bool atMenu = false;
};

std::unique_ptr<Caller> Enter(const fs::path& root, int i) {
  auto caller = std::make_unique<Caller>();
  NodeSetup setup;
  setup.soePath = SoePath();
  setup.gameDir = root / "game";
  setup.nodeDir = root / "nodes" / std::to_string(i + 1);
  setup.node = i + 1;
  setup.userName = UserName(i);
  const double start = Now();
  caller->client = std::make_unique<ScriptedClient>(setup);
  caller->script = std::make_unique<CallerScript>(*caller->client, caller->log);
  caller->script->replyToMessages = false;
  caller->atMenu = caller->script->EnterGame() == CallerScript::Result::kAtMainMenu;
  caller->loginSeconds = Now() - start;
  return caller;
}

// Reads from `fd` until what came ends with one of `ends` (its index) or
// `count` bytes came; -1 after 30 seconds of nothing.
int ReadUntil(int fd, std::string& got, const std::vector<std::string>& ends, size_t count = 0) {
  char buffer[65536];
  for (;;) {
    if (count != 0 && got.size() >= count) return 0;
    for (size_t i = 0; i < ends.size(); ++i)
      if (got.ends_with(ends[i])) return static_cast<int>(i);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return -1;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    got.append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A process that answers each key with the next of `answers`, each in one
// write, on the same kind of socket as the door's.
struct OneWriteProcess {
  explicit OneWriteProcess(const std::vector<std::string>& answers) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    pid = fork();
    if (pid == 0) {
      close(pair[0]);
      char key;
      for (size_t i = 0; read(pair[1], &key, 1) == 1; ++i)
        if (!WriteAll(pair[1], answers[i % answers.size()])) break;
      _exit(0);
    }
    close(pair[1]);
    fd = pair[0];
  }
  ~OneWriteProcess() {
    close(fd);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  int fd = -1;
};

// Key to the whole answer of `size` bytes from `process`, in seconds; -1
// when it did not come.
double OneWriteTime(const OneWriteProcess& process, size_t size) {
  std::string got;
  const double start = Now();
  WriteAll(process.fd, " ");
  if (ReadUntil(process.fd, got, {}, size) < 0) return -1;
  return Now() - start;
}

// Key to the whole answer, for each answer in turn.
std::vector<double> OneWriteTimes(const std::vector<std::string>& answers, double* cpu = nullptr) {
  OneWriteProcess baseline(answers);
  std::vector<double> times;
  const double cpuBefore = RunSeconds(baseline.pid);
  for (const std::string& answer : answers) {
    const double time = OneWriteTime(baseline, answer.size());
    if (time < 0) break;
    times.push_back(time);
  }
  if (cpu != nullptr) *cpu = RunSeconds(baseline.pid) - cpuBefore;
  return times;
}

void Ratio(const char* id, const char* figure, double value, const char* unit, double baseline,
           const char* baselineWhat, const char* goal, double goalRatio) {
  char text[128];
  std::snprintf(text, sizeof text, "%s: %.4g %s", baselineWhat, baseline, unit);
  const double ratio = baseline > 0 ? value / baseline : 0;
  soe::bench::PrintFigure({id, figure, value, unit, text, ratio, goal,
                           goalRatio > 0 ? std::optional<bool>(ratio <= goalRatio) : std::nullopt});
}

// Key to `prompt` from the door, in seconds, with what came; -1 when it
// did not come.
double DoorTime(Caller& caller, const std::vector<std::string>& prompts, std::string& got,
                int* which = nullptr) {
  const int fd = caller.client->LineDescriptor();
  const double start = Now();
  WriteAll(fd, " ");
  const int end = ReadUntil(fd, got, prompts);
  if (which != nullptr) *which = end;
  return end < 0 ? -1 : Now() - start;
}

// Menu redraws: from the key that ends the statistics' pause to the main
// menu's prompt. Each redraw is followed by the same bytes from a process
// that writes them at once, so that both meet the machine in the same
// state and a drift of the machine during the run falls on both alike.
void MeasureMenuRedraw(Caller& caller) {
  auto redraw = [&](std::string& bytes) {
    caller.client->Type("Y");
    if (!caller.client->WaitFor(kAnyKey)) return -1.0;
    return DoorTime(caller, {kMenuPrompt}, bytes);
  };
  std::string bytes;
  if (redraw(bytes) < 0) return;
  const OneWriteProcess baseline({bytes});
  std::vector<double> door, once;
  for (int i = 0; i < kRounds; ++i) {
    std::string got;
    const double time = redraw(got);
    const double onceTime = OneWriteTime(baseline, bytes.size());
    if (time < 0 || onceTime < 0) return;
    door.push_back(time);
    once.push_back(onceTime);
  }
  const double doorMs = Quantile(door, 0.5) * 1e3, onceMs = Quantile(once, 0.5) * 1e3;
  std::printf("main-menu redraw (%zu bytes): %.3f ms, one write of them %.3f ms\n", bytes.size(),
              doorMs, onceMs);
  Ratio("menu_redraw", "Main-menu redraw, key to prompt (whole soe)", doorMs, "ms", onceMs,
        "one write of the same bytes", "1.5x or less", 1.5);
}

// Every ranking page of the full file, page by page; `each(page, bytes)`
// after each page turn. False when a page did not come.
bool PageThroughRankings(Caller& caller, std::vector<std::string>& pages,
                         const std::function<void(size_t, double)>& each) {
  caller.client->Type("L");
  if (!caller.client->WaitFor(kAnyKey)) return false;
  for (size_t i = 0;; ++i) {
    std::string page;
    int end = -1;
    const double time = DoorTime(caller, {kPausePrompt, kMenuPrompt}, page, &end);
    if (time < 0) return false;
    if (i >= pages.size()) pages.push_back(std::move(page));
    each(i, time);
    if (end == 1) return true;
  }
}

// Paging through every ranking page of the full file, then the same pages
// written at once by a plain process; then the pages once more, each page
// turn followed by the same page from that process, for the page figure.
void MeasureRankings(Caller& caller) {
  std::vector<std::string> pages;
  const double cpuBefore = RunSeconds(caller.client->pid());
  const double start = Now();
  if (!PageThroughRankings(caller, pages, [](size_t, double) {})) return;
  const double seconds = Now() - start;
  const double cpu = RunSeconds(caller.client->pid()) - cpuBefore;
  double bytes = 0;
  for (const std::string& p : pages) bytes += static_cast<double>(p.size());
  double baselineCpu = 0;
  const double baselineStart = Now();
  OneWriteTimes(pages, &baselineCpu);
  const double baselineSeconds = Now() - baselineStart;

  const OneWriteProcess baseline(pages);
  std::vector<double> door, once;
  bool paired = true;
  const bool paged = PageThroughRankings(caller, pages, [&](size_t i, double time) {
    const double onceTime = OneWriteTime(baseline, pages[i].size());
    paired = paired && onceTime >= 0;
    // The last key shows the main menu, not a page.
    if (i + 1 == pages.size()) return;
    door.push_back(time);
    once.push_back(onceTime);
  });
  if (!paged || !paired) return;
  const double page = Quantile(door, 0.5) * 1e3, pageOnce = Quantile(once, 0.5) * 1e3;
  std::printf("ranking page turn (%zu pages, %.0f bytes): %.3f ms, one write %.3f ms\n",
              pages.size(), bytes, page, pageOnce);
  Ratio("ranking_page", "Ranking page, key to prompt (whole soe)", page, "ms", pageOnce,
        "one write of the same bytes", "1.5x or less", 1.5);
  const double rate = bytes / seconds / 1e6, baseRate = bytes / baselineSeconds / 1e6;
  std::printf("all ranking pages: %.2f MB/s, %.3f CPU s; one write each: %.2f MB/s, %.3f CPU s\n",
              rate, cpu, baseRate, baselineCpu);
  char baselineText[96];
  std::snprintf(baselineText, sizeof baselineText, "one write per page: %.3g MB/s", baseRate);
  soe::bench::PrintFigure({"ranking_all_pages", "Paging all ranking pages (whole soe)", rate,
                           "MB/s", baselineText, rate / baseRate, "", std::nullopt});
  Ratio("ranking_all_pages_cpu", "CPU of soe paging all ranking pages", cpu, "CPU s", baselineCpu,
        "one write per page", "", 0);
}

// Starts `count` callers at the same moment; each comes back at the menu.
std::vector<std::unique_ptr<Caller>> Crowd(const fs::path& root, int count) {
  std::vector<std::unique_ptr<Caller>> callers(static_cast<size_t>(count));
  std::barrier start(count);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      callers[static_cast<size_t>(i)] = Enter(root, i);
    });
  for (std::thread& t : threads) t.join();
  return callers;
}

// CPU of all the nodes over the idle window, in per cent of one core.
double IdlePercent(const std::vector<std::unique_ptr<Caller>>& callers) {
  auto total = [&] {
    double sum = 0;
    for (const auto& c : callers) sum += RunSeconds(c->client->pid());
    return sum;
  };
  const double before = total(), start = Now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleWindow));
  return (total() - before) / (Now() - start) * 100;
}

// Each typist types words into the message recipient's field and takes
// them back, with human pauses: key to its echo.
std::vector<double> EchoTimes(const std::vector<std::unique_ptr<Caller>>& callers, int typists) {
  std::vector<std::vector<double>> each(static_cast<size_t>(typists));
  std::vector<std::thread> threads;
  for (int i = 0; i < typists; ++i)
    threads.emplace_back([&, i] {
      Caller& caller = *callers[static_cast<size_t>(i)];
      caller.client->Type("S");
      if (!caller.client->WaitFor(kSendTo)) return;
      const int fd = caller.client->LineDescriptor();
      std::mt19937 draw(static_cast<unsigned>(i));
      for (int k = 0; k < kKeysPerTypist; ++k) {
        const bool typing = k % 20 < 10;
        const std::string key = typing ? std::string(1, static_cast<char>('a' + k % 10)) : "\b";
        const std::string echo = typing ? key + "\x1b[0m" : "\b \b";
        std::string got;
        const double start = Now();
        WriteAll(fd, key);
        if (ReadUntil(fd, got, {echo}) != 0) return;
        each[static_cast<size_t>(i)].push_back(Now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + draw() % 60));
      }
    });
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (const auto& v : each) all.insert(all.end(), v.begin(), v.end());
  return all;
}

void MeasureCrowds(const fs::path& root) {
  double single = 0;
  std::vector<double> singleEcho;
  for (int count : {1, 16, 64, 256}) {
    auto callers = Crowd(root, count);
    std::vector<double> logins;
    int atMenu = 0;
    for (const auto& c : callers) {
      logins.push_back(c->loginSeconds);
      atMenu += c->atMenu ? 1 : 0;
    }
    std::printf("%d callers at once: %d at the menu, log-in median %.3f s, p99 %.3f s\n", count,
                atMenu, Quantile(logins, 0.5), Quantile(logins, 0.99));
    const double idle = IdlePercent(callers);
    std::printf("%d idle callers: %.4f%% of one core\n", count, idle);
    char id[32], figure[96];
    std::snprintf(id, sizeof id, "idle_callers_%d", count);
    std::snprintf(figure, sizeof figure, "%d idle callers at the menu (whole soe), %% of one core",
                  count);
    soe::bench::PrintFigure({id, figure, idle, "% core", "the 0.05% goal", idle / 0.05,
                             "below 0.05%",
                             count == 256 ? std::optional<bool>(idle < 0.05) : std::nullopt});
    if (count == 1) {
      single = logins[0];
      singleEcho = EchoTimes(callers, 1);
    }
    if (count == 256) {
      const double p99 = Quantile(logins, 0.99);
      char baseline[64];
      std::snprintf(baseline, sizeof baseline, "one caller alone: %.3f s", single);
      soe::bench::PrintFigure({"login_burst_p99",
                               "p99 log-in of 256 callers at once (all at the menu: " +
                                   std::string(atMenu == 256 ? "yes" : "no") + ")",
                               p99, "s", baseline, p99 / single, "within 0.3 s of one alone",
                               atMenu == 256 && p99 <= single + 0.3});
      soe::bench::PrintFigure({"login_burst_median", "Median log-in of 256 callers at once",
                               Quantile(logins, 0.5), "s", baseline, Quantile(logins, 0.5) / single,
                               "", std::nullopt});
    }
    if (count == kEchoCallers) {
      const std::vector<double> echo = EchoTimes(callers, kEchoCallers);
      const double p50 = Quantile(echo, 0.5) * 1e3, p99 = Quantile(echo, 0.99) * 1e3;
      const double alone = Quantile(singleEcho, 0.5) * 1e3;
      std::printf("echo with %d typing: p50 %.3f ms, p99 %.3f ms (one alone p50 %.3f ms)\n",
                  kEchoCallers, p50, p99, alone);
      Ratio("echo_p50_64", "Echo of a key, p50, 64 callers typing (whole soe)", p50, "ms", alone,
            "one caller typing alone, p50", "", 0);
      Ratio("echo_p99_64", "Echo of a key, p99, 64 callers typing (whole soe)", p99, "ms", alone,
            "one caller typing alone, p50", "", 0);
    }
  }
}

}  // namespace

// "bench_callers redraw" measures the redraw only (for tracing the door).
int main(int argc, char** argv) {
  const fs::path root = soe::bench::MakeScratchDir();
  const bool redrawOnly = argc > 1 && std::string(argv[1]) == "redraw";
  const bool oneCaller = argc > 1 && std::string(argv[1]) == "one";
  if (argc > 1 && std::string(argv[1]) == "burst") {
    PrepareGame(root / "game", 256);
    for (int count : {1, 256}) {
      std::vector<double> logins;
      for (const auto& c : Crowd(root, count)) logins.push_back(c->loginSeconds);
      std::printf("%d at once: median %.3f s, p99 %.3f s\n", count, Quantile(logins, 0.5),
                  Quantile(logins, 0.99));
    }
    return 0;
  }
  PrepareGame(root / "game", 256);
  {
    auto callers = Crowd(root, 1);
    if (!callers[0]->atMenu) {
      std::fprintf(stderr, "the caller did not reach the main menu\n");
      return 1;
    }
    MeasureMenuRedraw(*callers[0]);
    if (!redrawOnly) MeasureRankings(*callers[0]);
  }
  if (!redrawOnly && !oneCaller) MeasureCrowds(root);
  fs::remove_all(root);
  return 0;
}
