#pragma once
// What the BBS told the door about this call and what goes back to it: the
// caller's record from the drop file, the node configuration, the door's
// own name, the start-up switches, the write-back at exit, and LINTEL.ERR,
// where errors are logged for the sysop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dropfiles/door_user.h"
#include "framework/command_line.h"
#include "platform/caller_link.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/shared_file.h"

namespace soe {

class DropFileSession {
 public:
  // Shows a drop-file reader's or writer's complaint to the sysop.
  using ShowError = std::function<void(const std::string&)>;

  DropFileSession(Clock& clock, const Environment& environment, std::filesystem::path workDir)
      : clock_(clock), environment_(environment), workDir_(std::move(workDir)) {}

  DoorUser& user() { return user_; }
  const DoorUser& user() const { return user_; }
  NodeConfig& config() { return config_; }
  const NodeConfig& config() const { return config_; }

  // The door's title and version, for the status line and the farewell.
  void SetIdentity(std::string name, std::string version) {
    doorName_ = std::move(name);
    doorVersion_ = std::move(version);
  }
  const std::string& doorName() const { return doorName_; }
  const std::string& doorVersion() const { return doorVersion_; }

  // The switches of the command line that shape the call.
  void TakeCommandLine(const CommandLine& line);
  bool localRun() const { return localRun_; }  // "LOCAL" on the command line
  bool useFossil() const { return useFossil_; }
  int16_t irqNumber() const { return irqNumber_; }

  // A local run has no drop file: the sysop plays with time to spare.
  void FillLocalUser();
  // Reads the node configuration at `configPath` and the drop file it
  // names. Throws RunTimeError or UnknownDropFile as ReadDropFile does.
  void Read(const std::string& configPath, const ShowError& showError);
  bool NamesCaller() const;
  // The caller's line as the drop file describes it.
  LinkRequest CallerLinkRequest(const LinkFactory& links) const;
  // Gives the drop file back to the BBS with the minutes left. Throws as
  // WriteDropFile does.
  void WriteBack(int16_t minutesLeftNow, int16_t sysopTimeAdjust, const ShowError& showError);

  // An error handled elsewhere, logged when the door exits.
  void RecordError(int number, int location) {
    lastErrorNumber_ = number;
    lastErrorLocation_ = location;
  }
  void LogRecordedError();
  void AppendErrorLog(std::string_view lineWord, int number, int location);
  // Appends "Lintel: " + text + " ON " date " AT " time to LINTEL.ERR.
  void AppendLogLine(std::string_view text);

  // How a file another node holds is waited for.
  const ShareRetry& shareRetry() const { return shareRetry_; }
  void SetShareRetry(int retries, int delay);

  // Every relative path is taken from the directory the program started in.
  std::filesystem::path PathFor(std::string_view name) const;

 private:
  Clock& clock_;
  const Environment& environment_;
  std::filesystem::path workDir_;
  DoorUser user_;
  NodeConfig config_;
  std::string doorName_;
  std::string doorVersion_;
  bool localRun_ = false;
  bool useFossil_ = false;
  int16_t irqNumber_ = 0;
  int lastErrorNumber_ = 0;
  int lastErrorLocation_ = 0;
  ShareRetry shareRetry_;
};

}  // namespace soe
