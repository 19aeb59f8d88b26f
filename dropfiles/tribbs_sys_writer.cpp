/*
 * Builds the 18 lines of TRIBBS.SYS from the door's fields, the sysop's name in the node
 * configuration and the lines held since start-up.
 */
#include "dropfiles/tribbs_sys_writer.h"

#include "dropfiles/number_forms.h"

namespace soe {

namespace {

// The reverse of the reader, which holds a speed of "0" as "LOCAL".
std::string ZeroWhenLocal(const std::string& speed) { return speed == "LOCAL" ? "0" : speed; }

}  // namespace

std::vector<std::string> TribbsSysLines(const DoorUser& user, const NodeConfig& config,
                                        int minutesLeftNow) {
  const TextDropFile& read = user.image.text;
  auto held16 = [&](size_t n, long long value) { return HeldNumber<int16_t>(read.Line(n), value); };
  auto held32 = [&](size_t n, long long value) { return HeldNumber<int32_t>(read.Line(n), value); };
  return {
      held16(1, user.userRecordNumber),
      user.userName,
      user.password,
      held32(4, user.securityLevel),
      user.expertMode,
      YesNo(user.ansiOn),
      Number(minutesLeftNow),
      user.homePhone,
      user.location,
      user.birthDate,
      held16(11, user.nodeNumber),
      held16(12, user.comPort),
      ZeroWhenLocal(user.connectSpeed),
      ZeroWhenLocal(user.portSpeed),
      read.Line(15),
      YesNo(user.errorCorrected),
      read.Line(17),
      config.sysopName,
  };
}

}  // namespace soe
