#include "dropfiles/drop_file.h"

#include <algorithm>
#include <array>

#include "dropfiles/callinfo_bbs_reader.h"
#include "dropfiles/callinfo_bbs_writer.h"
#include "dropfiles/conversions.h"
#include "dropfiles/door32_sys_reader.h"
#include "dropfiles/door_sys_reader.h"
#include "dropfiles/door_sys_writer.h"
#include "dropfiles/dorinfo_def_reader.h"
#include "dropfiles/dorinfo_def_writer.h"
#include "dropfiles/drop_file_access.h"
#include "dropfiles/gtuser_bbs_reader.h"
#include "dropfiles/pcboard_sys_reader.h"
#include "dropfiles/pcboard_sys_writer.h"
#include "dropfiles/sfdoors_dat_reader.h"
#include "dropfiles/sfdoors_dat_writer.h"
#include "dropfiles/tribbs_sys_reader.h"
#include "dropfiles/tribbs_sys_writer.h"
#include "dropfiles/userinfo_dat_reader.h"
#include "dropfiles/userinfo_dat_writer.h"
#include "dropfiles/users_sys_reader.h"
#include "dropfiles/users_sys_writer.h"

namespace soe {

namespace {

constexpr size_t kUserinfoNameLength = 12;
constexpr size_t kDorinfoWindow = 12;

struct NameTest {
  std::string_view tail;
  int type;
};

// In this order: the first that matches decides (PCBOARD.SYS before
// USERS.SYS before DOOR.SYS). DORINFO is tested apart, by containment.
constexpr std::array<NameTest, 4> kBeforeDorinfo = {{
    {"PCBOARD.SYS", dropfile::kPcboardSys},
    {"USERS.SYS", dropfile::kUsersSys},
    {"DOOR.SYS", dropfile::kDoorSys},
    {"CALLINFO.BBS", dropfile::kCallinfoBbs},
}};
constexpr std::array<NameTest, 5> kAfterDorinfo = {{
    {"SFDOORS.DAT", dropfile::kSfdoorsDat},
    {"USERINFO.DAT", dropfile::kUserinfoDat},
    {"GTUSER.BBS", dropfile::kGtuserBbs},
    {"TRIBBS.SYS", dropfile::kTribbsSys},
    {"DOOR32.SYS", dropfile::kDoor32Sys},
}};

int FirstMatch(std::span<const NameTest> tests, std::string_view path) {
  for (const NameTest& test : tests) {
    if (path.ends_with(test.tail)) return test.type;
  }
  return dropfile::kNone;
}

// The text readers, each from its lines.
void ParseTextDropFile(int type, const TextDropFile& file, std::string_view upperPath,
                       const WallTime& now, NodeConfig& config, DoorUser& user) {
  switch (type) {
    case dropfile::kDoorSys:
      ReadDoorSys(file, now, user);
      break;
    case dropfile::kDoor32Sys:
      ReadDoor32Sys(file, now, user);
      break;
    case dropfile::kCallinfoBbs:
      ReadCallinfoBbs(file, user);
      break;
    case dropfile::kDorinfoDef:
      ReadDorinfoDef(file, upperPath, now, user);
      break;
    case dropfile::kSfdoorsDat:
      ReadSfdoorsDat(file, now, user);
      break;
    case dropfile::kUserinfoDat:
      ReadUserinfoDat(file, user);
      break;
    case dropfile::kGtuserBbs:
      ReadGtuserBbs(file, config, now, user);
      break;
    case dropfile::kTribbsSys:
      ReadTribbsSys(file, now, config, user);
      break;
    default:
      break;
  }
}

struct TextFormat {
  int type;
  size_t lines;
  int location;
};

constexpr std::array<TextFormat, 8> kTextFormats = {{
    {dropfile::kDoorSys, kDoorSysLines, kDoorSysLocation},
    {dropfile::kDoor32Sys, kDoor32SysLines, kDoor32SysLocation},
    {dropfile::kCallinfoBbs, kCallinfoBbsLines, kCallinfoBbsLocation},
    {dropfile::kDorinfoDef, kDorinfoDefLines, kDorinfoDefLocation},
    {dropfile::kSfdoorsDat, kSfdoorsDatLines, kSfdoorsDatLocation},
    {dropfile::kUserinfoDat, kUserinfoDatLines, kUserinfoDatLocation},
    {dropfile::kGtuserBbs, kGtuserBbsLines, kGtuserBbsLocation},
    {dropfile::kTribbsSys, kTribbsSysLines, kTribbsSysLocation},
}};

const TextFormat* TextFormatOf(int type) {
  for (const TextFormat& format : kTextFormats) {
    if (format.type == type) return &format;
  }
  return nullptr;
}

void ReadTextFormat(const TextFormat& format, const std::filesystem::path& path,
                    std::string_view upperPath, NodeConfig& config, DropFileContext& context,
                    DoorUser& user) {
  user.dropFileType = static_cast<int16_t>(format.type);
  const TextDropFile file = ReadTextDropFile(path, format.lines, format.location, context);
  ParseTextDropFile(format.type, file, upperPath, context.clock.Now(), config, user);
  user.image.path = path;
}

// USERINFO.DAT comes with the DOOR.SYS beside it, read first.
void ReadUserinfoWithDoorSys(const std::string& openPath, std::string_view upperPath,
                             NodeConfig& config, DropFileContext& context, DoorUser& user) {
  const std::filesystem::path doorSys =
      FindBbsFile(ReplaceTail(openPath, kUserinfoNameLength, "DOOR.SYS"));
  ReadTextFormat(*TextFormatOf(dropfile::kDoorSys), doorSys, upperPath, config, context, user);
  ReadTextFormat(*TextFormatOf(dropfile::kUserinfoDat), FindBbsFile(openPath), upperPath, config,
                 context, user);
}

void Normalise(DoorUser& user) {
  if (user.firstName.empty() && Contains(user.userName, " ")) {
    user.firstName = BeforeFirstBlank(user.userName);
  }
  // A DOOR32.SYS caller is always on a link; a local run is "soe LOCAL".
  user.localMode = user.connectSpeed == "LOCAL" && user.dropFileType != dropfile::kDoor32Sys;
}

void WriteLines(const DoorUser& user, const std::vector<std::string>& lines) {
  ReplaceBbsFile(user.image.path, JoinDropFileLines(lines, user.image.text.crlf));
}

}  // namespace

int DropFileTypeForPath(std::string_view upperPath) {
  if (const int type = FirstMatch(kBeforeDorinfo, upperPath); type != dropfile::kNone) return type;
  if (Contains(Right(upperPath, kDorinfoWindow), "DORINFO")) return dropfile::kDorinfoDef;
  return FirstMatch(kAfterDorinfo, upperPath);
}

void ReadDropFile(DoorUser& user, NodeConfig& config, DropFileContext& context) {
  const std::string& upperPath = config.dropFilePath;
  const std::string openPath =
      config.dropFileOpenPath.empty() ? config.dropFilePath : config.dropFileOpenPath;
  const int type = DropFileTypeForPath(upperPath);
  switch (type) {
    case dropfile::kNone:
      throw UnknownDropFile{};
    case dropfile::kPcboardSys:
      ReadPcboardSysFiles(FindBbsFile(openPath), user, context);
      break;
    case dropfile::kUsersSys:
      ReadUsersSysFiles(FindBbsFile(openPath), user, context);
      break;
    case dropfile::kUserinfoDat:
      ReadUserinfoWithDoorSys(openPath, upperPath, config, context, user);
      break;
    default:
      ReadTextFormat(*TextFormatOf(type), FindBbsFile(openPath), upperPath, config, context, user);
      break;
  }
  Normalise(user);
}

void WriteDropFile(const DoorUser& user, const NodeConfig& config, int minutesLeftNow,
                   int sysopTimeAdjust, DropFileContext& context) {
  const int left = std::max(0, minutesLeftNow);
  switch (user.dropFileType) {
    case dropfile::kPcboardSys:
      WritePcboardSysFiles(user, left);
      return;
    case dropfile::kUsersSys:
      WriteUsersSysFiles(user, left, sysopTimeAdjust, context.clock.Now());
      return;
    case dropfile::kDoorSys:
      WriteLines(user, DoorSysLines(user, left));
      return;
    case dropfile::kCallinfoBbs:
      WriteLines(user, CallinfoBbsLines(user, left));
      return;
    case dropfile::kDorinfoDef:
      WriteLines(user, DorinfoDefLines(user, left));
      return;
    case dropfile::kSfdoorsDat:
      WriteLines(user, SfdoorsDatLines(user, left));
      return;
    case dropfile::kUserinfoDat:
      WriteLines(user, UserinfoDatLines(user, left));
      return;
    case dropfile::kTribbsSys:
      WriteLines(user, TribbsSysLines(user, config, left));
      return;
    case 5:  // never assigned; treated as GTUSER.BBS
    case dropfile::kGtuserBbs:
    case dropfile::kDoor32Sys:
      return;
    default:
      throw UnknownDropFileType{};
  }
}

void ParseDropFileBytes(int type, std::span<const uint8_t> bytes, std::string_view upperPath,
                        const WallTime& now, NodeConfig& config, DoorUser& user) {
  if (type == dropfile::kPcboardSys) {
    ReadPcboardSysRecord(bytes, PcboardSysUse::kPcboardSys, user);
  } else if (type == dropfile::kUsersSys) {
    ReadUsersSysRecord(bytes, user);
  } else if (const TextFormat* format = TextFormatOf(type)) {
    ParseTextDropFile(type, SplitDropFileLines(bytes, format->lines), upperPath, now, config, user);
  }
  Normalise(user);
}

}  // namespace soe
