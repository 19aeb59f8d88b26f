/*
 * Fills the user from a DOOR.SYS in four passes over consecutive lines: port, caller, counts and
 * logon. The port pass settles whether the call is local. The logon pass needs the current time,
 * both to replace a missing logon time and to correct one from a 12-hour clock. A copy of the
 * lines is stored in the user's image at the end, where the writer looks up the original number
 * texts and the line count.
 */
#include "dropfiles/door_sys_reader.h"

#include "dropfiles/conversions.h"

namespace soe {

namespace {

void ReadPortLines(const TextDropFile& file, DoorUser& user) {
  user.comPortName = Trim(file.Line(1));
  if (Upper(user.comPortName) == "LOCAL") user.comPortName = "COM0:";
  user.comPort = ToInt16(After(user.comPortName, 3));
  user.speedText = Trim(file.Line(2));
  user.connectSpeed = user.speedText;
  if (user.comPort < 1 || user.comPort > 15) {
    user.comPort = 0;
    user.localMode = true;
    user.connectSpeed = "LOCAL";
  }
  user.dataBits = ToInt16(file.Line(3));
  user.nodeNumber = ToInt16(file.Line(4));
  user.portSpeed = Trim(file.Line(5));
}

void ReadCallerLines(const TextDropFile& file, DoorUser& user) {
  user.localDisplay = YFlag(Trim(file.Line(6)));
  user.printerOn = YFlag(Trim(file.Line(7)));
  user.pageBell = YFlag(Trim(file.Line(8)));
  user.callerAlarm = YFlag(Trim(file.Line(9)));
  user.userName = Trim(file.Line(10));
  user.location = Trim(file.Line(11));
  user.homePhone = Trim(file.Line(12));
  user.dataPhone = Trim(file.Line(13));
  user.password = Trim(file.Line(14));
  user.securityLevel = ToInt32(file.Line(15));
  user.timesOn = ToInt16(file.Line(16));
  const std::string date = Trim(file.Line(17));
  // Rebuilt with dashes from fixed positions: "12/25/1997" gives "12", "25" and the last two
  // digits "97", so "12-25-97".
  user.lastDateOn = Left(date, 2) + "-" + Mid(date, 4, 2) + "-" + Right(date, 2);
  user.secondsLeftText = Trim(file.Line(18));
  user.minutesLeft = ToInt16(file.Line(19));
  user.graphicsText = Upper(Trim(file.Line(20)));
  user.colorOn = user.graphicsText == "GR" || user.graphicsText == "RIP";
  user.pageLength = ToInt16(file.Line(21));
  user.expertMode = Trim(file.Line(22));
  user.conferencesJoined = Trim(file.Line(23));
  user.currentConference = Trim(file.Line(24));
  user.expirationDate = Trim(file.Line(25));
  user.userRecordNumber = ToInt16(file.Line(26));
  user.protocol = Trim(file.Line(27));
}

void ReadCountLines(const TextDropFile& file, DoorUser& user) {
  user.uploads = ToInt32(file.Line(28));
  user.downloads = ToInt32(file.Line(29));
  user.downloadKToday = ToInt32(file.Line(30));
  user.downloadKLimit = ToInt32(file.Line(31));
  user.birthDate = Trim(file.Line(32));
  user.mainDirPath = Trim(file.Line(33));
  user.genDirPath = Trim(file.Line(34));
  user.dropSysopName = Trim(file.Line(35));
  user.aliasName = Trim(file.Line(36));
  user.eventTime = Trim(file.Line(37));
  user.errorCorrected = Trim(file.Line(38)) == "Y";
  user.ansiSupportText = Trim(file.Line(39));
  user.networkText = Trim(file.Line(40));
  user.defaultColor = ToInt16(file.Line(41));
  user.timeCredits = ToInt16(file.Line(42));
  user.lastScanDate = Trim(file.Line(43));
}

constexpr int kHalfDayMinutes = 12 * 60;

// Some BBSes write line 44 on a 12-hour clock, so an evening caller's
// logon time reads as that morning's: a time twelve hours or more before
// now, which plus twelve hours is still not after now, is the afternoon's.
void TakeTwelveHourClockAsAfternoon(const WallTime& now, DoorUser& user) {
  const int logon = user.logonMinute;
  // With a logon of 08:30 (510) and a now of 21:00 (1260), 510 + 720 = 1230 is not after now, so
  // the logon becomes 20:30; at 20:00 (1200) it would stay 08:30.
  if (logon < 0 || logon + kHalfDayMinutes > now.MinuteOfDay()) return;
  const int afternoon = logon + kHalfDayMinutes;
  user.logonMinute = static_cast<int16_t>(afternoon);
  user.logonTime = TwoDigits(afternoon / 60) + ":" + TwoDigits(afternoon % 60);
}

void ReadLogonLines(const TextDropFile& file, const WallTime& now, DoorUser& user) {
  user.logonTime = Trim(file.Line(44));
  // Must come before the minute is taken, since an empty text would count as midnight.
  if (user.logonTime.empty()) user.logonTime = now.HoursMinutes();
  user.logonMinute = MinuteOfDay(user.logonTime);
  TakeTwelveHourClockAsAfternoon(now, user);
  user.lastCallTime = Trim(file.Line(45));
  user.filesLimitDaily = ToInt32(file.Line(46));
  user.filesToday = ToInt32(file.Line(47));
  user.uploadKTotal = ToInt32(file.Line(48));
  user.downloadKTotal = ToInt32(file.Line(49));
  user.userComment = Trim(file.Line(50));
  user.doorsOpened = ToInt16(file.Line(51));
  user.messagesLeft = ToInt32(file.Line(52));
}

}  // namespace

void ReadDoorSys(const TextDropFile& file, const WallTime& now, DoorUser& user) {
  user.dropFileType = dropfile::kDoorSys;
  ReadPortLines(file, user);
  ReadCallerLines(file, user);
  ReadCountLines(file, user);
  ReadLogonLines(file, now, user);
  user.image.text = file;
}

}  // namespace soe
