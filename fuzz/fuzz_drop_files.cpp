// Every drop-file reader fed arbitrary file bytes, then the write-back of
// what it read. Input: byte 0 picks the format, byte 1 is the node
// character of a DORINFOx.DEF name, byte 2 the minutes left at exit,
// byte 3 the date of the run; the rest is the file. For PCBOARD.SYS the
// file is the 128-byte record followed by the caller's 400-byte user
// record. Checked: no exception, crash or undefined behaviour, and
// record write-backs keep the record's size.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/callinfo_bbs_reader.h"
#include "dropfiles/callinfo_bbs_writer.h"
#include "dropfiles/door32_sys_reader.h"
#include "dropfiles/door_sys_reader.h"
#include "dropfiles/door_sys_writer.h"
#include "dropfiles/dorinfo_def_reader.h"
#include "dropfiles/dorinfo_def_writer.h"
#include "dropfiles/drop_file.h"
#include "dropfiles/gtuser_bbs_reader.h"
#include "dropfiles/pcboard_sys_reader.h"
#include "dropfiles/pcboard_sys_writer.h"
#include "dropfiles/sfdoors_dat_reader.h"
#include "dropfiles/sfdoors_dat_writer.h"
#include "dropfiles/text_drop_file.h"
#include "dropfiles/tribbs_sys_reader.h"
#include "dropfiles/tribbs_sys_writer.h"
#include "dropfiles/userinfo_dat_reader.h"
#include "dropfiles/userinfo_dat_writer.h"
#include "dropfiles/users_sys_reader.h"
#include "dropfiles/users_sys_writer.h"
#include "fuzz/fuzz_check.h"

namespace {

using soe::fuzz::Require;
namespace dropfile = soe::dropfile;

constexpr size_t kHeader = 4;
constexpr int kCallsToSettle = 4;

struct Format {
  int type;
  const char* name;  // DORINFO's node character is put in at 'x'
  size_t lines;      // 0 for the binary records
};

constexpr std::array<Format, 10> kFormats = {{
    {dropfile::kPcboardSys, "PCBOARD.SYS", 0},
    {dropfile::kUsersSys, "USERS.SYS", 0},
    {dropfile::kDoorSys, "DOOR.SYS", soe::kDoorSysLines},
    {dropfile::kCallinfoBbs, "CALLINFO.BBS", soe::kCallinfoBbsLines},
    {dropfile::kDorinfoDef, "DORINFOx.DEF", soe::kDorinfoDefLines},
    {dropfile::kSfdoorsDat, "SFDOORS.DAT", soe::kSfdoorsDatLines},
    {dropfile::kUserinfoDat, "USERINFO.DAT", soe::kUserinfoDatLines},
    {dropfile::kGtuserBbs, "GTUSER.BBS", soe::kGtuserBbsLines},
    {dropfile::kTribbsSys, "TRIBBS.SYS", soe::kTribbsSysLines},
    {dropfile::kDoor32Sys, "DOOR32.SYS", soe::kDoor32SysLines},
}};

std::string UpperPath(const Format& format, char node) {
  std::string path = std::string("NODE1/") + format.name;
  if (const size_t x = path.find('x'); x != std::string::npos) path[x] = node;
  return path;
}

soe::WallTime RunDate(uint8_t choice) {
  soe::WallTime now;
  now.year = 1980 + choice % 100;
  now.month = 1 + choice % 12;
  now.day = 1 + choice % 28;
  now.hour = choice % 24;
  now.minute = choice % 60;
  return now;
}

std::vector<std::string> WriteBackText(int type, const soe::DoorUser& user,
                                       const soe::NodeConfig& config, int left) {
  switch (type) {
    case dropfile::kDoorSys:
      return soe::DoorSysLines(user, left);
    case dropfile::kCallinfoBbs:
      return soe::CallinfoBbsLines(user, left);
    case dropfile::kDorinfoDef:
      return soe::DorinfoDefLines(user, left);
    case dropfile::kSfdoorsDat:
      return soe::SfdoorsDatLines(user, left);
    case dropfile::kUserinfoDat:
      return soe::UserinfoDatLines(user, left);
    case dropfile::kTribbsSys:
      return soe::TribbsSysLines(user, config, left);
    default:
      return {};  // GTUSER.BBS and DOOR32.SYS are not written back
  }
}

// Reads a text drop file as start-up does and writes it back as the exit
// does.
std::vector<std::string> ReadAndWriteBack(const Format& format, std::span<const uint8_t> file,
                                          const std::string& upperPath, const soe::WallTime& now,
                                          int left) {
  soe::DoorUser user;
  soe::NodeConfig config;
  config.dropFilePath = upperPath;
  soe::ParseDropFileBytes(format.type, file, upperPath, now, config, user);
  user.dropFileType = static_cast<int16_t>(format.type);
  user.image.text = soe::SplitDropFileLines(file, format.lines);
  return WriteBackText(format.type, user, config, left);
}

// The records as the file readers hand them on: whole, or not at all.
void WriteBackPcboard(std::span<const uint8_t> file, soe::DoorUser& user, int left) {
  if (file.size() < soe::kPcboardSysRecordSize) return;
  user.image.pcboardSys.assign(file.begin(), file.begin() + soe::kPcboardSysRecordSize);
  const auto sys = soe::UpdatedPcboardSysRecord(user, left, soe::LanguageField::kWrite);
  Require(sys.size() == soe::kPcboardSysRecordSize, "PCBOARD.SYS keeps its size");
  const auto rest = file.subspan(soe::kPcboardSysRecordSize);
  if (rest.size() < soe::kPcboardUserRecordSize) return;
  user.image.userRecord.assign(rest.begin(), rest.begin() + soe::kPcboardUserRecordSize);
  soe::ReadPcboardUserRecord(user.image.userRecord, user);
  const auto record = soe::UpdatedPcboardUserRecord(user);
  Require(record.size() == soe::kPcboardUserRecordSize, "the user record keeps its size");
}

void WriteBackUsersSys(std::span<const uint8_t> file, soe::DoorUser& user, const soe::WallTime& now,
                       int left) {
  const size_t size = soe::UsersSysRecordSize(soe::GetInt16(file, 0));
  if (file.size() < size) return;
  user.image.usersSys.assign(file.begin(), file.begin() + size);
  const auto record = soe::UpdatedUsersSysRecord(user, left - 60, now);
  Require(record.size() == size, "USERS.SYS keeps its size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const Format& format = kFormats[data[0] % kFormats.size()];
  const std::string upperPath = UpperPath(format, static_cast<char>(data[1]));
  const int left = data[2] * 7;
  const soe::WallTime now = RunDate(data[3]);
  const std::span<const uint8_t> file(data + kHeader, size - kHeader);

  soe::DoorUser user;
  soe::NodeConfig config;
  config.dropFilePath = upperPath;
  soe::ParseDropFileBytes(format.type, file, upperPath, now, config, user);
  user.dropFileType = static_cast<int16_t>(format.type);

  if (format.type == dropfile::kPcboardSys) {
    WriteBackPcboard(file, user, left);
  } else if (format.type == dropfile::kUsersSys) {
    WriteBackUsersSys(file, user, now, left);
  } else {
    // The BBS hands the door the file it wrote back, call after call. A
    // field the reader reshapes (a malformed date, cut to mm-dd-yy) may
    // change for the first few calls; no line comes or goes, and then
    // nothing drifts.
    std::vector<std::string> previous = ReadAndWriteBack(format, file, upperPath, now, left);
    std::vector<std::string> next;
    for (int call = 0; call < kCallsToSettle; ++call) {
      next = ReadAndWriteBack(format, soe::JoinDropFileLines(previous, true), upperPath, now, left);
      Require(next.size() == previous.size(), "a write-back keeps the lines it read");
      if (call + 1 < kCallsToSettle) previous = next;
    }
    for (size_t i = 0; i < next.size(); ++i) {
      if (previous[i] != next[i])
        std::fprintf(stderr, "line %zu: [%s] then [%s]\n", i + 1, previous[i].c_str(),
                     next[i].c_str());
    }
    Require(previous == next, "a written-back file settles");
  }
  return 0;
}
