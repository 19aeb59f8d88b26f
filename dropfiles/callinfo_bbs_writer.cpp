/*
 * Lists the 36 lines in file order, so an entry's place in the list is its line number, and the n
 * given to held16, held32 and kept must match that place. Lines come from three sources: the
 * user's fields, the minutes left now, and the text as read.
 */
#include "dropfiles/callinfo_bbs_writer.h"

#include "dropfiles/callinfo_bbs_reader.h"
#include "dropfiles/number_forms.h"

namespace soe {

std::vector<std::string> CallinfoBbsLines(const DoorUser& user, int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  auto held16 = [&](size_t n, long long value) { return HeldNumber<int16_t>(read.Line(n), value); };
  auto held32 = [&](size_t n, long long value) { return HeldNumber<int32_t>(read.Line(n), value); };
  auto kept = [&](size_t n) { return read.Line(n); };
  return {
      user.userName,
      CallinfoCodeFromSpeed(user.connectSpeed),
      user.location,
      held32(4, user.securityLevel),
      Number(minutesLeftNow),
      user.graphicsText,
      user.password,
      held16(8, user.userRecordNumber),
      held16(9, user.minutesUsed),
      kept(10),
      kept(11),
      user.conferencesJoined,
      held32(13, user.filesToday),
      held32(14, user.downloadKLimit),
      held32(15, user.downloadKToday),
      held32(16, ToInt32(read.Line(16))),
      user.homePhone,
      kept(18),
      user.expertMode,
      user.protocol,
      user.lastScanDate,
      held16(22, user.timesOn),
      held16(23, user.pageLength),
      kept(24),
      held32(25, user.uploads),
      held32(26, user.downloads),
      kept(27),
      kept(28),
      user.comPortName,
      user.birthDate,
      user.portSpeed,
      kept(32),
      kept(33),
      kept(34),
      held16(35, user.nodeNumber),
      kept(36),
  };
}

}  // namespace soe
