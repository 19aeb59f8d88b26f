#include "dropfiles/userinfo_dat_reader.h"

#include "dropfiles/conversions.h"

namespace soe {

void ReadUserinfoDat(const TextDropFile& file, DoorUser& user) {
  user.dropFileType = dropfile::kUserinfoDat;
  user.userName = Trim(file.Line(1));
  user.connectSpeed = Trim(file.Line(2));
  user.ansiSupportText = Trim(file.Line(4));
  user.errorCorrected = Trim(file.Line(5)) == "Y";
  user.logonTime = Trim(Left(Trim(file.Line(6)), 5));
  user.logonMinute = MinuteOfDay(user.logonTime);
  user.minutesLeft = ToInt16(file.Line(8));
  user.aliasName = Trim(file.Line(15));
  user.lastScanDate = Trim(file.Line(19));
  // From here on the held lines are USERINFO.DAT's: it alone is written back.
  user.image.text = file;
}

}  // namespace soe
