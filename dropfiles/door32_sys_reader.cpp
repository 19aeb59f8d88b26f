/*
 * Fills the user from the link, caller and node lines, then has ApplyFreshCallDefaults supply the
 * history the format lacks.
 */
#include "dropfiles/door32_sys_reader.h"

#include "dropfiles/call_defaults.h"
#include "dropfiles/conversions.h"

namespace soe {

void ReadDoor32Sys(const TextDropFile& file, const WallTime& now, DoorUser& user) {
  user.dropFileType = dropfile::kDoor32Sys;
  user.door32CommType = ToInt16(file.Line(1));
  user.door32Handle = ToInt32(file.Line(2));
  user.connectSpeed = Trim(file.Line(3));
  user.userName = Trim(file.Line(6));
  user.aliasName = Trim(file.Line(7));
  user.securityLevel = ToInt32(file.Line(8));
  user.minutesLeft = ToInt16(file.Line(9));
  const int16_t emulation = ToInt16(file.Line(10));
  // One value decides both flags: 0 or text without a number leaves ANSI and colour off, 1 or more
  // turns them on.
  user.ansiOn = emulation >= 1;
  user.colorOn = user.ansiOn;
  user.nodeNumber = ToInt16(file.Line(11));
  ApplyFreshCallDefaults(now, user);
  user.image.text = file;
}

}  // namespace soe
