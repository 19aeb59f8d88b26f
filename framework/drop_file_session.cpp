/*
 * Fills the caller's record, either with fixed local values or from the node configuration and its
 * drop file, then derives the link request from it and hands it back at exit. The command line has
 * to be taken before the link request, which reads its switch. Relative paths go through PathFor,
 * and log lines are built in AppendLogLine.
 */
#include "framework/drop_file_session.h"

#include <algorithm>

#include "dropfiles/drop_file.h"
#include "framework/node_config.h"

namespace soe {
namespace {

// True for an empty string too, since the search then finds nothing.
bool TrimmedEmpty(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// A number as the log has always printed it: a blank in front of a
// positive value (where the sign would stand) and one after.
std::string LogNumber(int n) { return (n >= 0 ? " " : "") + std::to_string(n) + " "; }

}  // namespace

void DropFileSession::TakeCommandLine(const CommandLine& line) {
  useFossil_ = line.fossil;
  irqNumber_ = static_cast<int16_t>(line.irqNumber);
  localRun_ = line.localRun;
}

void DropFileSession::FillLocalUser() {
  // One clock reading serves the logon time, minute and date, so they agree even at midnight.
  const WallTime now = clock_.Now();
  user_.userName = user_.firstName = "SysOp";
  user_.minutesLeft = 999;
  user_.timesOn = 1;
  config_.bbsName = "Local";
  user_.comPort = 1;
  user_.nodeNumber = 1;
  user_.localMode = true;
  user_.localDisplay = true;
  user_.ansiOn = user_.colorOn = true;
  user_.connectSpeed = user_.portSpeed = "LOCAL";
  user_.logonTime = now.HoursMinutes();
  user_.logonMinute = static_cast<int16_t>(now.MinuteOfDay());
  const std::string date = now.Date();  // mm-dd-yyyy
  // Keeps month, day and the last two year digits: 03-09-2024 becomes 030924.
  user_.lastDateOn = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
}

void DropFileSession::Read(const std::string& configPath, const ShowError& showError) {
  config_ = ReadNodeConfig(PathFor(configPath), environment_);
  // An empty path counts as relative, so without the first test it would turn into the work
  // directory and no longer look unset.
  if (!config_.dropFileOpenPath.empty() &&
      std::filesystem::path(config_.dropFileOpenPath).is_relative())
    config_.dropFileOpenPath = PathFor(config_.dropFileOpenPath).string();
  DropFileContext context{clock_, environment_, showError};
  ReadDropFile(user_, config_, context);
}

bool DropFileSession::NamesCaller() const { return !TrimmedEmpty(user_.userName); }

LinkRequest DropFileSession::CallerLinkRequest(const LinkFactory& links) const {
  LinkRequest request;
  request.comPort = user_.comPort;
  if (user_.dropFileType == dropfile::kDoor32Sys) {
    // BBS servers disagree on what the comm type and handle lines mean, so
    // the descriptor itself decides.
    switch (links.Classify(user_.door32Handle)) {
      case LinkFactory::DescriptorKind::kSocket:
      case LinkFactory::DescriptorKind::kTerminal:
        request.kind = LinkRequest::Kind::kDescriptor;
        request.descriptor = user_.door32Handle;
        return request;
      default:
        request.kind = LinkRequest::Kind::kStandardIo;
        return request;
    }
  }
  // Reached only for the other drop file types; for DOOR32.SYS the switch is not consulted.
  request.kind = useFossil_ ? LinkRequest::Kind::kStandardIo : LinkRequest::Kind::kSerialPort;
  return request;
}

void DropFileSession::WriteBack(int16_t minutesLeftNow, int16_t sysopTimeAdjust,
                                const ShowError& showError) {
  DropFileContext context{clock_, environment_, showError};
  WriteDropFile(user_, config_, minutesLeftNow, sysopTimeAdjust, context);
}

void DropFileSession::LogRecordedError() {
  // Zero stands for no recorded error, so nothing is logged then.
  if (lastErrorNumber_ != 0) AppendErrorLog(" AT LINE ", lastErrorNumber_, lastErrorLocation_);
}

void DropFileSession::AppendErrorLog(std::string_view lineWord, int number, int location) {
  // The blanks of LogNumber add to those of the words: error 5 at 100 gives "ERROR #  5  AT LINE
  // 100 ".
  AppendLogLine("ERROR # " + LogNumber(number) + std::string(lineWord) + LogNumber(location));
}

void DropFileSession::AppendLogLine(std::string_view text) {
  const WallTime now = clock_.Now();
  const std::string line =
      "Lintel: " + std::string(text) + " ON " + now.Date() + " AT " + now.Time() + "\r\n";
  try {
    // The line is complete before the file is opened, so the exclusive lock, which keeps other
    // nodes' lines apart, is held only for the append.
    SharedFile log = SharedFile::Open(PathFor("LINTEL.ERR"), SharedFile::Mode::kAppend,
                                      SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                      shareRetry_, clock_);
    log.Append(std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
    log.Close();
  } catch (const std::exception&) {
    // The program is ending either way; a log that cannot be written must
    // not stop the rest of the exit.
  }
}

void DropFileSession::SetShareRetry(int retries, int delay) {
  // Negative arguments count as 0; the delay comes in ticks and is kept in seconds.
  shareRetry_.retries = std::max(0, retries);
  shareRetry_.pauseSeconds = std::max(0, delay) / kTicksPerSecond;
}

std::filesystem::path DropFileSession::PathFor(std::string_view name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : workDir_ / p;
}

}  // namespace soe
