#include "dropfiles/dorinfo_def_writer.h"

#include "dropfiles/conversions.h"
#include "dropfiles/number_forms.h"

namespace soe {

std::vector<std::string> DorinfoDefLines(const DoorUser& user, int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  // A level of 3000000000 is held as 2147483647; while it still has that value, the original text
  // goes back.
  const std::string level =
      NumberOverflows<int32_t>(read.Line(11)) && ToInt32(read.Line(11)) == user.securityLevel
          ? read.Line(11)
          : SignedNumber(user.securityLevel);
  std::vector<std::string> lines = {
      Trim(read.Line(1)),
      read.Line(2),
      read.Line(3),
      user.localMode ? "COM0" : user.comPortName,
      user.baudLine,
      user.networkText,
      user.firstName,
      user.lastName,
      user.location,
      user.graphicsText,
      level,
      SignedNumber(minutesLeftNow),
  };
  if (!Trim(read.Line(13)).empty()) lines.push_back(read.Line(13));
  return lines;
}

}  // namespace soe
