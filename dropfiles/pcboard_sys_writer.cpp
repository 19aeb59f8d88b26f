#include "dropfiles/pcboard_sys_writer.h"

#include "dropfiles/binary_record.h"
#include "dropfiles/conversions.h"
#include "dropfiles/drop_file_access.h"
#include "dropfiles/pcboard_sys_reader.h"

namespace soe {

namespace {

// Write-back errors are not steps of the readers.
constexpr int kWriteLocation = 0;

void PutFlag(RecordBytes record, size_t offset, bool flag) {
  PutText(record, offset, 2, flag ? "-1" : " 0");
}

// The date goes back only when the door changed it, so a blank or odd date
// in the user file keeps its bytes.
void PutLastDateOn(RecordBytes record, const DoorUser& user) {
  if (user.lastDateOn == PcboardDateToDoor(Trim(GetText(record, 87, 6)))) return;
  PutText(record, 87, 6, DoorDateToPcboard(user.lastDateOn));
}

}  // namespace

std::vector<uint8_t> UpdatedPcboardUserRecord(const DoorUser& user) {
  std::vector<uint8_t> record = user.image.userRecord;
  PutText(record, 25, 24, user.location);
  PutText(record, 61, 13, user.dataPhone);
  PutText(record, 74, 13, user.homePhone);
  PutText(record, 98, 1, user.expertMode);
  PutText(record, 99, 1, user.protocol);
  PutText(record, 101, 6, user.lastScanDate);
  PutByte(record, 107, user.securityLevel);
  PutInt16(record, 108, user.timesOn);
  PutByte(record, 110, user.pageLength);
  PutInt16(record, 111, user.uploads);
  PutInt16(record, 113, user.downloads);
  PutText(record, 123, 30, user.userComment);
  PutText(record, 185, 6, user.expirationDate);
  PutLastDateOn(record, user);
  return record;
}

std::vector<uint8_t> UpdatedPcboardSysRecord(const DoorUser& user, int minutesLeftNow,
                                             LanguageField language) {
  std::vector<uint8_t> record = user.image.pcboardSys;
  PutFlag(record, 0, user.localDisplay);
  PutFlag(record, 2, user.printerOn);
  PutFlag(record, 4, user.pageBell);
  PutFlag(record, 6, user.callerAlarm);
  PutInt16(record, 109, minutesLeftNow);
  PutInt16(record, 63, user.downloadBytesAllowed / 1024);
  PutInt16(record, 54, user.minutesUsed);
  PutText(record, 11, 1, user.graphicsText);
  PutText(record, 8, 1, user.sysopFlagText);
  PutText(record, 12, 1, user.nodeChatText);
  if (language == LanguageField::kWrite) PutText(record, 80, 4, Trim(user.languageExt));
  return record;
}

void WritePcboardUserRecord(const DoorUser& user, Clock& clock) {
  // The BBS's nodes share the user file and may hold it open: the record
  // is written in place, never the file replaced.
  WriteRecordInPlace(user.image.userFilePath, user.userRecordNumber, UpdatedPcboardUserRecord(user),
                     kWriteLocation, clock);
}

void WritePcboardSysFiles(const DoorUser& user, int minutesLeftNow, Clock& clock) {
  WritePcboardUserRecord(user, clock);
  ReplaceRecord(user.image.pcboardSysPath, 1,
                UpdatedPcboardSysRecord(user, minutesLeftNow, LanguageField::kWrite),
                kWriteLocation);
}

}  // namespace soe
