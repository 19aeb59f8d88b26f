/*
 * Fills a DoorUser from the lines of a TRIBBS.SYS and takes the sysop's name into the node
 * configuration. The fresh-call defaults are applied after the lines are read. The lines are then
 * held in user.image.text, from which TribbsSysLines takes those that have no field.
 */
#include "dropfiles/tribbs_sys_reader.h"

#include "dropfiles/call_defaults.h"
#include "dropfiles/conversions.h"

namespace soe {

namespace {

void ReadCallerLines(const TextDropFile& file, DoorUser& user) {
  user.userRecordNumber = ToInt16(file.Line(1));
  user.userName = file.Line(2);
  // A name of one word leaves firstName as it was.
  if (Contains(user.userName, " ")) user.firstName = BeforeFirstBlank(user.userName);
  user.password = file.Line(3);
  user.securityLevel = ToInt32(file.Line(4));
  user.expertMode = Trim(file.Line(5));
  user.ansiOn = Trim(file.Line(6)) == "Y";
  user.minutesLeft = ToInt16(file.Line(7));
  user.homePhone = file.Line(8);
  user.location = file.Line(9);
  user.birthDate = file.Line(10);
}

void ReadLinkLines(const TextDropFile& file, DoorUser& user) {
  user.nodeNumber = ToInt16(file.Line(11));
  user.comPort = ToInt16(file.Line(12));
  user.connectSpeed = file.Line(13);
  if (user.connectSpeed == "0") user.connectSpeed = "LOCAL";
  user.portSpeed = file.Line(14);
  // Needs connectSpeed settled first: with "0" on both lines, both speeds become "LOCAL", while
  // "2400" and "0" give a port speed of "2400".
  if (user.portSpeed == "0") user.portSpeed = user.connectSpeed;
  user.errorCorrected = Trim(file.Line(16)) == "Y";
}

void ReadSysopLine(const TextDropFile& file, NodeConfig& config) {
  config.sysopName = Trim(file.Line(18));
  // Split at the first blank, so a name of three words keeps the last two as the last name.
  // Without a blank, the configured first and last names stay.
  const size_t blank = config.sysopName.find(' ');
  if (blank != std::string::npos) {
    config.sysopFirstName = config.sysopName.substr(0, blank);
    config.sysopLastName = config.sysopName.substr(blank + 1);
  }
}

}  // namespace

void ReadTribbsSys(const TextDropFile& file, const WallTime& now, NodeConfig& config,
                   DoorUser& user) {
  user.dropFileType = dropfile::kTribbsSys;
  ReadCallerLines(file, user);
  ReadLinkLines(file, user);
  ReadSysopLine(file, config);
  ApplyFreshCallDefaults(now, user);
  user.image.text = file;
}

}  // namespace soe
