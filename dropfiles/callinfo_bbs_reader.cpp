#include "dropfiles/callinfo_bbs_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dropfiles/conversions.h"

namespace soe {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 6> kSpeedCodes = {{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

void MakeLocal(DoorUser& user) {
  user.connectSpeed = "LOCAL";
  user.localMode = true;
}

// COMn, or the bare port number some BBSes write instead.
void ReadPortLine(const std::string& text, DoorUser& user) {
  user.comPortName = text;
  const bool named = Upper(Left(text, 3)) == "COM";
  user.comPort = ToInt16(named ? After(text, 3) : text);
  // An empty, unreadable or out-of-range port counts as a local call: "COM2:" gives 2, while
  // "COM0" and "16" both end as port 0 with the speed "LOCAL".
  if (user.comPort < 1 || user.comPort > 15) {
    user.comPort = 0;
    MakeLocal(user);
  }
}

void ReadCallerLines(const TextDropFile& file, DoorUser& user) {
  user.userName = Trim(file.Line(1));
  user.connectSpeed = CallinfoSpeedFromCode(Trim(file.Line(2)));
  if (user.connectSpeed == "LOCAL") user.localMode = true;
  user.location = Trim(file.Line(3));
  user.securityLevel = ToInt32(file.Line(4));
  user.minutesLeft = ToInt16(file.Line(5));
  user.graphicsText = Trim(file.Line(6));
  user.colorOn = user.graphicsText == "COLOR";
  user.password = Trim(file.Line(7));
  user.userRecordNumber = ToInt16(file.Line(8));
  user.minutesUsed = ToInt16(file.Line(9));
  // Cut to five characters and trimmed again, since MinuteOfDay takes the last two characters as
  // the minutes: "9:15 PM" becomes "9:15", which is minute 555.
  user.logonTime = Trim(Left(Trim(file.Line(11)), 5));
  user.logonMinute = MinuteOfDay(user.logonTime);
  user.conferencesJoined = Trim(file.Line(12));
  user.filesToday = ToInt32(file.Line(13));
  user.downloadKLimit = ToInt32(file.Line(14));
  user.downloadKToday = ToInt32(file.Line(15));
  user.homePhone = Trim(file.Line(17));
  user.lastDateOn = Left(Trim(file.Line(18)), 8);
  for (char& c : user.lastDateOn) {
    if (c == '/') c = '-';
  }
}

void ReadSessionLines(const TextDropFile& file, DoorUser& user) {
  user.expertMode = Trim(file.Line(19));
  user.protocol = Trim(file.Line(20));
  user.lastScanDate = Trim(file.Line(21));
  user.timesOn = ToInt16(file.Line(22));
  user.pageLength = ToInt16(file.Line(23));
  user.uploads = ToInt32(file.Line(25));
  user.downloads = ToInt32(file.Line(26));
  if (Upper(Trim(file.Line(28))) == "LOCAL") MakeLocal(user);
  ReadPortLine(Trim(file.Line(29)), user);
  user.birthDate = Trim(file.Line(30));
  const std::string portSpeed = Trim(file.Line(31));
  // An empty line leaves the port speed as it was.
  if (!portSpeed.empty()) user.portSpeed = portSpeed;
  if (Contains(Trim(file.Line(33)), "MNP")) user.errorCorrected = true;
  const std::string node = Trim(file.Line(35));
  // A node below 1 is raised to 1, so "0" and an empty line both give node 1.
  user.nodeNumber = node.empty() ? 1 : std::max<int16_t>(1, ToInt16(node));
}

}  // namespace

std::string CallinfoSpeedFromCode(const std::string& code) {
  for (const auto& [from, speed] : kSpeedCodes) {
    if (code == from) return speed;
  }
  return code;
}

std::string CallinfoCodeFromSpeed(const std::string& speed) {
  for (const auto& [code, from] : kSpeedCodes) {
    if (speed == from) return code;
  }
  return speed;
}

void ReadCallinfoBbs(const TextDropFile& file, DoorUser& user) {
  user.dropFileType = dropfile::kCallinfoBbs;
  ReadCallerLines(file, user);
  ReadSessionLines(file, user);
  user.localDisplay = true;
  user.image.text = file;
}

}  // namespace soe
