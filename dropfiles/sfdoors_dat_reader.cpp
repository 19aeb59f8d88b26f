/*
 * Fills a DoorUser from the lines of an SFDOORS.DAT. ReadSfdoorsDat sets values from the clock
 * first, then two helpers lay the file's own lines over them. The lines themselves are kept last,
 * in user.image.text, because the writer builds its output from them as well as from the fields.
 */
#include "dropfiles/sfdoors_dat_reader.h"

#include "dropfiles/conversions.h"

namespace soe {

namespace {

void ReadCallerLines(const TextDropFile& file, DoorUser& user) {
  user.userRecordNumber = ToInt16(file.Line(1));
  user.userName = Trim(file.Line(2));
  user.password = Trim(file.Line(3));
  user.firstName = Trim(file.Line(4));
  // A speed whose leading value is 0 is held as "LOCAL"; SfdoorsDatLines turns that back into "0".
  user.connectSpeed = LeadingValue(file.Line(5)) == 0 ? "LOCAL" : Trim(file.Line(5));
  user.comPort = ToInt16(file.Line(6));
  user.minutesLeft = ToInt16(file.Line(7));
  if (Upper(Trim(file.Line(10))) == "TRUE") {
    user.ansiOn = true;
    user.colorOn = true;
  }
  user.securityLevel = ToInt32(file.Line(11));
  user.uploads = ToInt32(file.Line(12));
  user.downloads = ToInt32(file.Line(13));
  user.timeAllowed = ToInt16(file.Line(14));
  user.logonSeconds = ToInt32(file.Line(15));
  user.logonTime = SfdoorsLogonTime(user.logonSeconds);
}

void ReadCountLines(const TextDropFile& file, DoorUser& user) {
  if (Upper(Trim(file.Line(21))) == "TRUE") user.errorCorrected = true;
  user.nodeNumber = ToInt16(file.Line(24));
  user.filesToday = ToInt32(file.Line(26));
  user.downloadKLimit = ToInt32(file.Line(27));
  user.downloadKToday = ToInt32(file.Line(28));
  user.uploadKTotal = ToInt32(file.Line(29));
  user.downloadKTotal = ToInt32(file.Line(30));
  user.homePhone = Trim(file.Line(31));
  user.location = Trim(file.Line(32));
}

}  // namespace

// Whole hours, then the whole minutes of the rest; odd seconds are dropped. 45296 gives 12 hours
// with 2096 seconds over, so "12:34".
std::string SfdoorsLogonTime(int32_t seconds) {
  return std::to_string(seconds / 3600) + ":" + std::to_string(seconds % 3600 / 60);
}

void ReadSfdoorsDat(const TextDropFile& file, const WallTime& now, DoorUser& user) {
  user.dropFileType = dropfile::kSfdoorsDat;
  user.localDisplay = true;
  user.lastDateOn =
      TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year % 100);
  user.logonTime = now.HoursMinutes();
  user.logonMinute = MinuteOfDay(user.logonTime);
  user.timesOn = 1;
  ReadCallerLines(file, user);
  ReadCountLines(file, user);
  user.image.text = file;
}

}  // namespace soe
