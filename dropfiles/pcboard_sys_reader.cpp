/*
 * Fills a DoorUser from PCBOARD.SYS and the two files it leads to. The fixed-offset record comes
 * first, because it holds the caller's record number; PCBOARD.DAT then names the user file, and
 * that number picks the caller's record in it. The raw records and their paths are kept in
 * user.image, where the write-back patches single fields and leaves the other bytes as they were.
 * PcboardSysUse narrows what is taken when USERS.SYS drives the same steps.
 */
#include "dropfiles/pcboard_sys_reader.h"

#include "dropfiles/conversions.h"
#include "dropfiles/drop_file_access.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

// The record's flags are two characters: "-1" is true.
bool MinusOneFlag(RecordView record, size_t offset) { return GetText(record, offset, 2) == "-1"; }

void ReadToggles(RecordView record, DoorUser& user) {
  user.localDisplay = MinusOneFlag(record, 0);
  user.printerOn = MinusOneFlag(record, 2);
  user.pageBell = MinusOneFlag(record, 4);
  user.callerAlarm = MinusOneFlag(record, 6);
  user.sysopFlagText = Trim(GetText(record, 8, 1));
  user.errorCorrected = MinusOneFlag(record, 9);
  // Unlike the two-character flags around it, this one is a single letter, and only an exact "Y"
  // turns colour on.
  const bool graphics = GetText(record, 11, 1) == "Y";
  user.graphicsText = graphics ? "Y" : "N";
  user.colorOn = graphics;
  user.nodeChatText = GetText(record, 12, 1);
}

void ReadCallFields(RecordView record, PcboardSysUse use, DoorUser& user) {
  user.portSpeed = Trim(GetText(record, 13, 5));
  // A blank field trims to an empty string, which ReadPcboardSysFiles takes to mean that no caller
  // is on the node.
  user.connectSpeed = Upper(Trim(GetText(record, 18, 5)));
  user.userRecordNumber = GetInt16(record, 23);
  user.firstName = Trim(GetText(record, 25, 15));
  user.logonMinute = GetInt16(record, 52);
  user.logonTime = GetText(record, 56, 5);
  user.timeAllowed = GetInt16(record, 61);
  // The record counts in units of 1024 bytes: 100 becomes 102400, and the write-back divides by
  // 1024 again.
  user.downloadBytesAllowed = GetInt16(record, 63) * 1024;
  user.currentConference = GetText(record, 65, 1);
  user.minutesLeft = GetInt16(record, 109);
  user.nodeNumber = GetByte(record, 111);
  // The port is a text digit, whereas the node number just above is a binary byte.
  user.comPort = ToInt16(GetText(record, 125, 1));
  if (use == PcboardSysUse::kPcboardSys) {
    user.password = Trim(GetText(record, 40, 12));
    user.minutesUsed = GetInt16(record, 54);
    user.languageExt = GetText(record, 80, 4);
    user.userName = Trim(GetText(record, 84, 25));
  }
}

}  // namespace

void ReadPcboardSysRecord(RecordView record, PcboardSysUse use, DoorUser& user) {
  ReadToggles(record, user);
  ReadCallFields(record, use, user);
}

PcboardDat ReadPcboardDat(const TextDropFile& file) {
  return {Trim(file.Line(29)), LeadingValue(file.Line(78)) == -1};
}

void ApplyPcboardDat(const PcboardDat& dat, DoorUser& user) {
  // A flag already read from the record is kept, so this must run after ReadPcboardSysRecord.
  if (dat.sysopFlagSet && user.sysopFlagText.empty()) user.sysopFlagText = "X";
}

// "940315" becomes "03-15-94".
std::string PcboardDateToDoor(const std::string& yymmdd) {
  return Mid(yymmdd, 3, 2) + "-" + Mid(yymmdd, 5, 2) + "-" + Left(yymmdd, 2);
}

// Picks the parts by position, skipping the separators: "03-15-94" becomes "940315".
std::string DoorDateToPcboard(const std::string& mmddyy) {
  return Right(mmddyy, 2) + Left(mmddyy, 2) + Mid(mmddyy, 4, 2);
}

void ReadPcboardUserRecordDates(RecordView record, DoorUser& user) {
  // Only this date is converted. The write-back converts the record's bytes the same way and
  // compares, to tell whether the door changed it; the two dates below stay as raw text.
  user.lastDateOn = PcboardDateToDoor(Trim(GetText(record, 87, 6)));
  user.lastScanDate = GetText(record, 101, 6);
  user.expirationDate = GetText(record, 185, 6);
}

// UpdatedPcboardUserRecord writes to these same offsets, so a change to an offset or width here
// has to be made there too.
void ReadPcboardUserRecord(RecordView record, DoorUser& user) {
  user.location = Trim(GetText(record, 25, 24));
  user.dataPhone = Trim(GetText(record, 61, 13));
  user.homePhone = Trim(GetText(record, 74, 13));
  user.expertMode = GetText(record, 98, 1);
  user.protocol = GetText(record, 99, 1);
  user.securityLevel = GetByte(record, 107);
  user.timesOn = GetInt16(record, 108);
  user.pageLength = GetByte(record, 110);
  user.uploads = GetInt16(record, 111);
  user.downloads = GetInt16(record, 113);
  user.userComment = GetText(record, 123, 30);
  user.elapsedMinutes = GetInt16(record, 183);
  ReadPcboardUserRecordDates(record, user);
}

std::filesystem::path PcboardDatPath(const Environment& environment, const std::string& dropFile,
                                     std::string_view tail, size_t tailLength) {
  const std::optional<std::string> named = environment.Get("PCBDAT");
  // A PCBDAT that is set but empty counts as not set, and the path is then derived from the drop
  // file's own name.
  if (named && !named->empty()) return FindBbsFile(*named);
  return FindBbsFile(ReplaceTail(Trim(dropFile), tailLength, tail));
}

void ReadPcboardUserFiles(const std::filesystem::path& datPath, PcboardSysUse use, int location,
                          DoorUser& user) {
  const PcboardDat dat =
      ReadPcboardDat(SplitDropFileLines(ReadBbsFile(datPath, location), kPcboardDatLines));
  ApplyPcboardDat(dat, user);
  user.image.userFilePath = FindBbsFile(dat.userFilePath);
  // user.userRecordNumber must already be set from the drop file; 0 or a number past the end makes
  // RecordOf throw. Record 3 starts at byte 800.
  user.image.userRecord = RecordOf(ReadBbsFile(user.image.userFilePath, location),
                                   user.userRecordNumber, kPcboardUserRecordSize, location);
  if (use == PcboardSysUse::kPcboardSys) {
    ReadPcboardUserRecord(user.image.userRecord, user);
  } else {
    ReadPcboardUserRecordDates(user.image.userRecord, user);
  }
}

void ReadPcboardSysFiles(const std::filesystem::path& path, DoorUser& user,
                         DropFileContext& context) {
  user.dropFileType = dropfile::kPcboardSys;
  std::vector<uint8_t> bytes = ReadDropFileBytes(path, kPcboardSysLocation, context);
  // Checked before any field is read, as the offsets used below reach almost to the end of the 128
  // bytes.
  if (bytes.size() < kPcboardSysRecordSize) {
    if (context.showReadError) context.showReadError(kReadErrorText);
    throw RunTimeError(err::kInputPastEnd, kPcboardSysLocation, path.string());
  }
  // Bytes past the first record are dropped from the image; ReplaceRecord reads the file again
  // when writing, so they stay in the file.
  bytes.resize(kPcboardSysRecordSize);
  ReadPcboardSysRecord(bytes, PcboardSysUse::kPcboardSys, user);
  // A node with no caller: the door ends without a word, writing nothing.
  if (user.connectSpeed.empty()) throw ProgramExit{1};
  user.image.path = path;
  user.image.pcboardSysPath = path;
  user.image.pcboardSys = std::move(bytes);
  // Comes last because it needs the record number and the sysop flag that ReadPcboardSysRecord has
  // set.
  ReadPcboardUserFiles(PcboardDatPath(context.environment, path.string(), "DAT", 3),
                       PcboardSysUse::kPcboardSys, kPcboardSysLocation, user);
}

}  // namespace soe
