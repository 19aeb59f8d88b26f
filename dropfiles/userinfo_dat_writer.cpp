/*
 * Builds the 19 lines of USERINFO.DAT from the door's fields and, for the rest, from the lines
 * ReadUserinfoDat held.
 */
#include "dropfiles/userinfo_dat_writer.h"

#include "dropfiles/conversions.h"
#include "dropfiles/number_forms.h"

namespace soe {

std::vector<std::string> UserinfoDatLines(const DoorUser& user, int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  auto kept16 = [&](size_t n) { return HeldNumber<int16_t>(read.Line(n), ToInt16(read.Line(n))); };
  auto kept32 = [&](size_t n) { return HeldNumber<int32_t>(read.Line(n), ToInt32(read.Line(n))); };
  auto kept = [&](size_t n) { return read.Line(n); };
  return {
      user.userName,
      user.connectSpeed,
      kept(3),
      user.ansiSupportText,
      YesNo(user.errorCorrected),
      kept(6),
      kept(7),
      Number(minutesLeftNow),
      kept(9),
      kept16(10),
      kept16(11),
      kept(12),
      kept16(13),
      kept(14),
      user.aliasName,
      kept(16),
      kept32(17),
      kept32(18),
      Trim(user.lastScanDate),
  };
}

}  // namespace soe
