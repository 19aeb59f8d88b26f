/*
 * Picks the drop-file format from the end of the path, runs its reader and later its writer.
 * DropFileTypeForPath gives a type code; text formats are then looked up in kTextFormats, while
 * the two PCBoard formats have their own functions. Each read ends in Normalise, which settles the
 * first name and local mode for all formats. The type and path that reading leaves in the user
 * steer WriteDropFile, so a read must come before a write. ParseDropFileBytes does the parsing for
 * bytes already in memory.
 */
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

// The length of "USERINFO.DAT", the part of the path exchanged for "DOOR.SYS".
constexpr size_t kUserinfoNameLength = 12;
// The length of a name like DORINFO1.DEF. The longer DORINFO12.DEF loses its D to the window and
// is not taken for this format.
constexpr size_t kDorinfoWindow = 12;
// Never assigned to a format; written back as GTUSER.BBS is: not at all.
constexpr int kUnassignedType = 5;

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

// The comparison respects case, so the path must be in upper case; whatever stands before the tail
// is accepted, as in "/NODE1/DOOR.SYS".
int FirstMatch(std::span<const NameTest> tests, std::string_view path) {
  for (const NameTest& test : tests) {
    if (path.ends_with(test.tail)) return test.type;
  }
  return dropfile::kNone;
}

// What a text reader may need besides the file's lines.
struct TextReadInputs {
  // The view and references are borrowed for one reader call; a reader must copy whatever it
  // keeps.
  std::string_view upperPath;
  const WallTime& now;
  NodeConfig& config;
};

// One text format: how many lines it has, the location code of its read
// errors, its reader, and its writer (nullptr when the BBS reads nothing
// back).
struct TextFormat {
  int type;
  size_t lines;
  int location;
  void (*read)(const TextDropFile& file, const TextReadInputs& in, DoorUser& user);
  std::vector<std::string> (*write)(const DoorUser& user, const NodeConfig& config, int left);
};

// The lambdas fit readers and writers with different parameters to one signature. Each format the
// name tests can return, apart from the two PCBoard ones, needs a row here, because ReadDropFile
// dereferences the lookup without a check.
constexpr std::array<TextFormat, 8> kTextFormats = {{
    {dropfile::kDoorSys, kDoorSysLines, kDoorSysLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadDoorSys(f, in.now, u);
     },
     [](const DoorUser& u, const NodeConfig&, int left) { return DoorSysLines(u, left); }},
    {dropfile::kDoor32Sys, kDoor32SysLines, kDoor32SysLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadDoor32Sys(f, in.now, u);
     },
     nullptr},
    {dropfile::kCallinfoBbs, kCallinfoBbsLines, kCallinfoBbsLocation,
     [](const TextDropFile& f, const TextReadInputs&, DoorUser& u) { ReadCallinfoBbs(f, u); },
     [](const DoorUser& u, const NodeConfig&, int left) { return CallinfoBbsLines(u, left); }},
    {dropfile::kDorinfoDef, kDorinfoDefLines, kDorinfoDefLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadDorinfoDef(f, in.upperPath, in.now, u);
     },
     [](const DoorUser& u, const NodeConfig&, int left) { return DorinfoDefLines(u, left); }},
    {dropfile::kSfdoorsDat, kSfdoorsDatLines, kSfdoorsDatLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadSfdoorsDat(f, in.now, u);
     },
     [](const DoorUser& u, const NodeConfig&, int left) { return SfdoorsDatLines(u, left); }},
    {dropfile::kUserinfoDat, kUserinfoDatLines, kUserinfoDatLocation,
     [](const TextDropFile& f, const TextReadInputs&, DoorUser& u) { ReadUserinfoDat(f, u); },
     [](const DoorUser& u, const NodeConfig&, int left) { return UserinfoDatLines(u, left); }},
    {dropfile::kGtuserBbs, kGtuserBbsLines, kGtuserBbsLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadGtuserBbs(f, in.config, in.now, u);
     },
     nullptr},
    {dropfile::kTribbsSys, kTribbsSysLines, kTribbsSysLocation,
     [](const TextDropFile& f, const TextReadInputs& in, DoorUser& u) {
       ReadTribbsSys(f, in.now, in.config, u);
     },
     [](const DoorUser& u, const NodeConfig& c, int left) { return TribbsSysLines(u, c, left); }},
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
  format.read(file, {upperPath, context.clock.Now(), config}, user);
  // WriteLines replaces this file. When USERINFO.DAT is read after its DOOR.SYS, the second call
  // leaves its own path here, so the write-back goes to USERINFO.DAT.
  user.image.path = path;
}

// USERINFO.DAT comes with the DOOR.SYS beside it, read first.
void ReadUserinfoWithDoorSys(const std::string& openPath, std::string_view upperPath,
                             NodeConfig& config, DropFileContext& context, DoorUser& user) {
  const std::filesystem::path doorSys =
      FindBbsFile(ReplaceTail(openPath, kUserinfoNameLength, "DOOR.SYS"));
  // Both reads fill the same user, so a field that both set ends with the USERINFO.DAT value.
  ReadTextFormat(*TextFormatOf(dropfile::kDoorSys), doorSys, upperPath, config, context, user);
  ReadTextFormat(*TextFormatOf(dropfile::kUserinfoDat), FindBbsFile(openPath), upperPath, config,
                 context, user);
}

// Must run after the reader, because it overrides the localMode a reader set: a reader that finds
// a local call must therefore also set connectSpeed to "LOCAL". A user "Ann Lee" without a first
// name gets "Ann"; a one-word name leaves it empty.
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
  // Only the last 12 characters are searched, so a DORINFO directory further up the path does not
  // choose this format.
  if (Contains(Right(upperPath, kDorinfoWindow), "DORINFO")) return dropfile::kDorinfoDef;
  return FirstMatch(kAfterDorinfo, upperPath);
}

void ReadDropFile(DoorUser& user, NodeConfig& config, DropFileContext& context) {
  const std::string& upperPath = config.dropFilePath;
  // The upper-cased path chooses the reader, but the path as written is the one opened when it is
  // given, as case can matter to the file system.
  const std::string openPath =
      config.dropFileOpenPath.empty() ? config.dropFilePath : config.dropFileOpenPath;
  const int type = DropFileTypeForPath(upperPath);
  switch (type) {
    case dropfile::kNone:
      // Thrown before the user is changed.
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
  // Overrun time reaches the writers as 0, not as a negative number of minutes.
  const int left = std::max(0, minutesLeftNow);
  switch (user.dropFileType) {
    case dropfile::kPcboardSys:
      WritePcboardSysFiles(user, left, context.clock);
      return;
    case dropfile::kUsersSys:
      WriteUsersSysFiles(user, left, sysopTimeAdjust, context.clock);
      return;
    case kUnassignedType:
      // Returns here because this type has no row in kTextFormats and would otherwise end in the
      // throw below.
      return;
  }
  const TextFormat* format = TextFormatOf(user.dropFileType);
  // A user that was never read still has type 0 and ends here.
  if (format == nullptr) throw UnknownDropFileType{};
  // DOOR32.SYS and GTUSER.BBS have no writer, so nothing is written for them.
  if (format->write != nullptr) WriteLines(user, format->write(user, config, left));
}

// A type without a reader is no error here: the user is just normalised.
void ParseDropFileBytes(int type, std::span<const uint8_t> bytes, std::string_view upperPath,
                        const WallTime& now, NodeConfig& config, DoorUser& user) {
  if (type == dropfile::kPcboardSys) {
    ReadPcboardSysRecord(bytes, PcboardSysUse::kPcboardSys, user);
  } else if (type == dropfile::kUsersSys) {
    ReadUsersSysRecord(bytes, user);
  } else if (const TextFormat* format = TextFormatOf(type)) {
    // A USERINFO.DAT is parsed alone on this route, without its DOOR.SYS, and image.path is not
    // set as ReadTextFormat does.
    format->read(SplitDropFileLines(bytes, format->lines), {upperPath, now, config}, user);
  }
  Normalise(user);
}

}  // namespace soe
