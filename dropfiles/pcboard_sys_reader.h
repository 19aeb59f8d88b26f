#pragma once
// PCBOARD.SYS: one 128-byte binary record, with the PCBOARD.DAT beside it
// (or named by PCBDAT) and the caller's 400-byte record of the PCBoard
// user file it names. USERS.SYS reads the same three files.

#include <cstddef>
#include <filesystem>
#include <string>

#include "dropfiles/binary_record.h"
#include "dropfiles/drop_file.h"
#include "dropfiles/text_drop_file.h"

namespace soe {

inline constexpr size_t kPcboardSysRecordSize = 128;
inline constexpr size_t kPcboardUserRecordSize = 400;
inline constexpr size_t kPcboardDatLines = 119;
inline constexpr int kPcboardSysLocation = 50;

// USERS.SYS takes its own name, password and user-file fields elsewhere.
enum class PcboardSysUse { kPcboardSys, kUsersSys };

// The lines of PCBOARD.DAT the door uses.
struct PcboardDat {
  std::string userFilePath;   // line 29
  bool sysopFlagSet = false;  // line 78 is -1
};

void ReadPcboardSysRecord(RecordView record, PcboardSysUse use, DoorUser& user);
PcboardDat ReadPcboardDat(const TextDropFile& file);
// Line 78 set gives an empty sysop flag "X".
void ApplyPcboardDat(const PcboardDat& dat, DoorUser& user);
// Every field PCBOARD.SYS takes from the user file; USERS.SYS only the dates.
void ReadPcboardUserRecord(RecordView record, DoorUser& user);
void ReadPcboardUserRecordDates(RecordView record, DoorUser& user);
// The user file's yymmdd (blanks removed) as mm-dd-yy, and back.
std::string PcboardDateToDoor(const std::string& yymmdd);
std::string DoorDateToPcboard(const std::string& mmddyy);

// PCBOARD.DAT: named by PCBDAT, or `dropFile` with its last `tailLength`
// characters replaced by `tail`.
std::filesystem::path PcboardDatPath(const Environment& environment, const std::string& dropFile,
                                     std::string_view tail, size_t tailLength);

// Reads PCBOARD.DAT and the caller's user-file record into `user` and its
// image; errors at `location`.
void ReadPcboardUserFiles(const std::filesystem::path& datPath, PcboardSysUse use, int location,
                          DoorUser& user);

// The whole PCBOARD.SYS reader over the files.
void ReadPcboardSysFiles(const std::filesystem::path& path, DoorUser& user,
                         DropFileContext& context);

}  // namespace soe
