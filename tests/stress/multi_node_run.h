#pragma once
// Many callers at once on one game directory: one thread per node, each
// running several sessions of a real `soe` one after another, while the
// nightly maintenance runs in between. Afterwards the files are checked
// against what every caller's screens showed.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/stress/caller_script.h"

namespace soe::stress {

struct StressPlan {
  int nodes = 16;
  int sessionsPerNode = 3;
  int maintenanceRuns = 3;
  uint32_t seed = 1;
};

struct MaintenanceRun {
  TimePoint started, ended;
  int status = -1;
};

class MultiNodeRun {
 public:
  MultiNodeRun(const StressPlan& plan, const std::filesystem::path& root);
  void Run();

  // Every fault found: the callers' own, the files', and the ones seen only
  // by comparing the two. Empty when the run held.
  std::vector<std::string> Problems() const;
  std::string Summary() const;

  const std::filesystem::path& gameDir() const { return gameDir_; }

  static std::string AliasOf(int index);
  static std::string UserNameOf(int index);

 private:
  void RunCaller(int index);
  void RunMaintenance();
  void RunOneSession(int index, int session, uint32_t draw);
  void CheckLedgers(std::vector<std::string>& problems) const;
  void CheckMail(std::vector<std::string>& problems) const;
  void CheckBattles(std::vector<std::string>& problems) const;
  void CheckOnlineAndDead(std::vector<std::string>& problems) const;

  StressPlan plan_;
  std::filesystem::path root_, gameDir_;
  std::vector<CallerLog> logs_;
  std::vector<MaintenanceRun> maintenance_;
  bool sameDay_ = true;
  // Sessions finished so far; the maintenance runs are spread over them.
  int finished_ = 0;
  std::mutex mutex_;
  std::condition_variable progress_;
};

}  // namespace soe::stress
