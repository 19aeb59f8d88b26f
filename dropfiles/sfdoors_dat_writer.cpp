/*
 * Builds the lines of SFDOORS.DAT to be written back from the door's current fields and the lines
 * held since start-up. A line without a field of its own is taken from the held text, and
 * minutesLeftNow takes the place of the minutes that were read.
 */
#include "dropfiles/sfdoors_dat_writer.h"

#include "dropfiles/conversions.h"
#include "dropfiles/number_forms.h"

namespace soe {

std::vector<std::string> SfdoorsDatLines(const DoorUser& user, int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  auto held16 = [&](size_t n, long long value) { return HeldNumber<int16_t>(read.Line(n), value); };
  auto held32 = [&](size_t n, long long value) { return HeldNumber<int32_t>(read.Line(n), value); };
  // For numeric lines the door has no field for: the value is parsed from the very line it goes
  // back to.
  auto keptNumber = [&](size_t n) { return held32(n, ToInt32(read.Line(n))); };
  auto kept = [&](size_t n) { return read.Line(n); };
  std::vector<std::string> lines = {
      held16(1, user.userRecordNumber),
      user.userName,
      user.password,
      user.firstName,
      user.connectSpeed == "LOCAL" ? "0" : user.connectSpeed,
      held16(6, user.comPort),
      Number(minutesLeftNow),
      keptNumber(8),
      kept(9),
      kept(10),
      held32(11, user.securityLevel),
      held32(12, user.uploads),
      held32(13, user.downloads),
      held16(14, user.timeAllowed),
      held32(15, user.logonSeconds),
      keptNumber(16),
      kept(17),
      kept(18),
      kept(19),
      kept(20),
      user.errorCorrected ? "TRUE" : "FALSE",
      kept(22),
      kept(23),
      held16(24, user.nodeNumber),
      keptNumber(25),
      held32(26, user.filesToday),
      held32(27, user.downloadKLimit),
      held32(28, user.downloadKToday),
      held32(29, user.uploadKTotal),
      held32(30, user.downloadKTotal),
      user.homePhone,
      user.location,
  };
  // Line gives empty text past the end, so a file of 32 lines stays at 32. A 33rd line of blanks
  // is dropped, any other goes back untrimmed.
  if (!Trim(read.Line(33)).empty()) lines.push_back(read.Line(33));
  return lines;
}

}  // namespace soe
