#include "dropfiles/users_sys_reader.h"

#include <algorithm>

#include "dropfiles/conversions.h"
#include "dropfiles/drop_file_access.h"
#include "dropfiles/pcboard_sys_reader.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

constexpr char kPcboardSysName[] = "PCBOARD.SYS";
constexpr size_t kUsersSysNameLength = 9;

// NULs as blanks, then blanks removed at both ends.
std::string CleanedText(RecordView record, size_t offset, size_t length) {
  std::string text = GetText(record, offset, length);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return Trim(text);
}

// The PCBOARD.SYS beside USERS.SYS; without it the door cannot start.
void ReadPcboardSysBeside(const std::filesystem::path& path, DoorUser& user,
                          DropFileContext& context) {
  const std::filesystem::path beside =
      FindBbsFile(ReplaceTail(path.string(), kUsersSysNameLength, kPcboardSysName));
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadBbsFile(beside, kUsersSysLocation);
  } catch (const RunTimeError&) {
  }
  if (bytes.size() < kPcboardSysRecordSize) {
    if (context.showReadError) context.showReadError("Error reading PCBOARD.SYS");
    throw ProgramExit{1};
  }
  bytes.resize(kPcboardSysRecordSize);
  ReadPcboardSysRecord(bytes, PcboardSysUse::kUsersSys, user);
  if (user.connectSpeed.empty()) throw ProgramExit{1};
  user.image.pcboardSysPath = beside;
  user.image.pcboardSys = std::move(bytes);
}

}  // namespace

size_t UsersSysRecordSize(int16_t version) {
  return version >= kUsersSysAliasVersion ? kUsersSysLongRecord : kUsersSysShortRecord;
}

void ReadUsersSysRecord(RecordView record, DoorUser& user) {
  user.userName = CleanedText(record, 40, 26);
  user.location = CleanedText(record, 66, 25);
  user.password = CleanedText(record, 91, 13);
  user.dataPhone = Trim(GetText(record, 104, 14));
  user.homePhone = Trim(GetText(record, 118, 14));
  user.expertMode = GetByte(record, 140) == 1 ? "Y" : "N";
  user.protocol = GetText(record, 141, 1);
  user.securityLevel = GetInt16(record, 145);
  user.timesOn = GetInt16(record, 147);
  user.pageLength = GetByte(record, 149);
  user.uploads = GetInt16(record, 150);
  user.downloads = GetInt16(record, 152);
  user.userComment = CleanedText(record, 158, 31);
  user.elapsedMinutes = GetInt16(record, 220);
  user.messagesLeft = GetInt32(record, 254);
  user.aliasName.clear();
  if (GetInt16(record, 0) >= kUsersSysAliasVersion && GetText(record, 258, 1) != "0") {
    user.aliasName = CleanedText(record, 259, 26);
  }
}

void ReadUsersSysFiles(const std::filesystem::path& path, DoorUser& user,
                       DropFileContext& context) {
  user.dropFileType = dropfile::kUsersSys;
  ReadPcboardSysBeside(path, user, context);
  ReadPcboardUserFiles(
      PcboardDatPath(context.environment, path.string(), "PCBOARD.DAT", kUsersSysNameLength),
      PcboardSysUse::kUsersSys, kUsersSysLocation, user);
  // Missing or empty: an error the sysop can see, and nothing of the BBS's
  // is written back. Shorter than its version's record is how real files
  // come (their size follows the number of conferences): what is there is
  // read, and the bytes past its end count as empty.
  const std::vector<uint8_t> bytes = ReadBbsFile(path, kUsersSysLocation);
  const size_t full = UsersSysRecordSize(GetInt16(bytes, 0));
  const size_t size = bytes.empty() ? full : std::min(full, bytes.size());
  user.image.usersSys = RecordOf(bytes, 1, size, kUsersSysLocation);
  user.image.path = path;
  ReadUsersSysRecord(user.image.usersSys, user);
}

}  // namespace soe
