#include "dropfiles/dorinfo_def_reader.h"

#include "dropfiles/call_defaults.h"
#include "dropfiles/conversions.h"

namespace soe {

namespace {

int Base36Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 0;
}

void ReadPortLines(const TextDropFile& file, DoorUser& user) {
  user.comPortName = Trim(file.Line(4));
  user.comPort = ToInt16(After(user.comPortName, 3));
  user.baudLine = Trim(file.Line(5));
  // "2400 BAUD,N,8,1" and the bare "2400" both give the speed.
  user.connectSpeed = BeforeFirstBlank(user.baudLine);
  if (user.comPort >= 1 && user.comPort <= 15) {
    user.localMode = 0;
  } else {
    user.localMode = 1;
    user.comPort = 0;
    user.connectSpeed = "LOCAL";
  }
}

void ReadCallerLines(const TextDropFile& file, DoorUser& user) {
  user.networkText = Trim(file.Line(6));
  user.firstName = Trim(file.Line(7));
  user.lastName = Trim(file.Line(8));
  user.userName = user.firstName + " " + user.lastName;
  user.location = Trim(file.Line(9));
  user.graphicsText = Trim(file.Line(10));
  user.colorOn = user.graphicsText == "0" ? 0 : -1;
  user.securityLevel = ToInt32(file.Line(11));
  user.minutesLeft = ToInt16(file.Line(12));
}

}  // namespace

int16_t DorinfoNodeFromPath(std::string_view path) {
  const std::string x = Mid(Right(path, 12), 8, 1);
  const int node = x.empty() ? 0 : Base36Digit(x[0]);
  return static_cast<int16_t>(node < 1 ? 1 : node);
}

void ReadDorinfoDef(const TextDropFile& file, std::string_view path, const WallTime& now,
                    DoorUser& user) {
  user.dropFileType = dropfile::kDorinfoDef;
  ReadPortLines(file, user);
  ReadCallerLines(file, user);
  user.nodeNumber = DorinfoNodeFromPath(path);
  ApplyFreshCallDefaults(now, user);
  user.portSpeed = user.connectSpeed;
  user.image.text = file;
}

}  // namespace soe
