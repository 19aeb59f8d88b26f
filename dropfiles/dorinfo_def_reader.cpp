/*
 * Fills the user from the lines of a DORINFOx.DEF and takes the node from the file's name. The
 * port lines go first: they settle connectSpeed, which ReadDorinfoDef later copies to portSpeed,
 * so a local call carries "LOCAL" in both. Call history comes from the shared defaults.
 */
#include "dropfiles/dorinfo_def_reader.h"

#include "dropfiles/call_defaults.h"
#include "dropfiles/conversions.h"

namespace soe {

namespace {

constexpr std::string_view kDorinfo = "DORINFO";

// 1-9 and A-Z (either case) as the nodes 1 to 35; anything else is 0.
int NodeDigit(char c) {
  if (c >= '1' && c <= '9') return c - '0';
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
  // The text after the first three characters is the port: "COM2" gives 2, while "COM0" or an
  // empty line makes the call local.
  if (user.comPort >= 1 && user.comPort <= 15) {
    user.localMode = false;
  } else {
    user.localMode = true;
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
  // Any text other than "0" turns colour on, an empty line included.
  user.colorOn = user.graphicsText != "0";
  user.securityLevel = ToInt32(file.Line(11));
  user.minutesLeft = ToInt16(file.Line(12));
}

}  // namespace

int16_t DorinfoNodeFromPath(std::string_view path) {
  // Only the file's own name counts: the directories above it (node1/,
  // say) must not lend it a letter.
  const size_t slash = path.find_last_of('/');
  const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const size_t at = name.find(kDorinfo);
  if (at == std::string::npos) return 1;
  const std::string_view rest = std::string_view(name).substr(at + kDorinfo.size());
  // "3.DEF" and a lone "3" count as a single character; "12.DEF" and ".DEF" have no dot in second
  // place, so both fall to node 1.
  const bool single = rest.size() == 1 || (rest.size() > 1 && rest[1] == '.');
  const int node = single ? NodeDigit(rest[0]) : 0;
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
