#include "dropfiles/door_sys_writer.h"

#include <algorithm>

#include "dropfiles/door_sys_reader.h"
#include "dropfiles/number_forms.h"

namespace soe {

namespace {

// A file ends after line 32 at the earliest (the shortest form a BBS
// writes) and keeps every further line it had, so that an empty line 33
// does not cost a long file its last twenty lines.
constexpr size_t kShortestDoorSys = 32;

}  // namespace

std::vector<std::string> DoorSysLines(const DoorUser& user, int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  auto held16 = [&](size_t n, long long value) { return HeldNumber<int16_t>(read.Line(n), value); };
  auto held32 = [&](size_t n, long long value) { return HeldNumber<int32_t>(read.Line(n), value); };
  // A BBS that reads the seconds left must not get back the entry time.
  const std::string secondsLeft = IsWholeNumber(read.Line(18))
                                      ? Number(static_cast<long long>(minutesLeftNow) * 60)
                                      : user.secondsLeftText;
  std::vector<std::string> lines = {
      user.comPortName,
      user.speedText,
      held16(3, user.dataBits),
      held16(4, user.nodeNumber),
      user.portSpeed,
      YesNo(user.localDisplay),
      YesNo(user.printerOn),
      YesNo(user.pageBell),
      YesNo(user.callerAlarm),
      user.userName,
      user.location,
      user.homePhone,
      user.dataPhone,
      user.password,
      held32(15, user.securityLevel),
      held16(16, user.timesOn),
      user.lastDateOn,
      secondsLeft,
      Number(minutesLeftNow),
      user.graphicsText,
      held16(21, user.pageLength),
      user.expertMode,
      user.conferencesJoined,
      TrimLeft(user.currentConference),
      user.expirationDate,
      held16(26, user.userRecordNumber),
      user.protocol,
      held32(28, user.uploads),
      held32(29, user.downloads),
      held32(30, user.downloadKToday),
      held32(31, user.downloadKLimit),
      user.birthDate,
      user.mainDirPath,
      user.genDirPath,
      user.dropSysopName,
      user.aliasName,
      user.eventTime,
      YesNo(user.errorCorrected),
      user.ansiSupportText,
      user.networkText,
      held16(41, user.defaultColor),
      held16(42, user.timeCredits),
      user.lastScanDate,
      user.logonTime,
      user.lastCallTime,
      held32(46, user.filesLimitDaily),
      held32(47, user.filesToday),
      held32(48, user.uploadKTotal),
      held32(49, user.downloadKTotal),
      user.userComment,
      held16(51, user.doorsOpened),
      held32(52, user.messagesLeft),
  };
  lines.resize(std::clamp(read.Count(), kShortestDoorSys, kDoorSysLines));
  return lines;
}

}  // namespace soe
