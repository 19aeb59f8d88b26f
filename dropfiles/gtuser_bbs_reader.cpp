/*
 * Turns one blank-separated line into a DoorUser. ReadGtuserBbs finds the positions of nine blanks
 * and cuts the fields between neighbouring ones; only the first character and the closing time are
 * taken without them. Port and node come from the node configuration, and the minutes left are
 * worked out from the logon time and the clock.
 */
#include "dropfiles/gtuser_bbs_reader.h"

#include <algorithm>
#include <array>

#include "dropfiles/conversions.h"

namespace soe {

namespace {

constexpr int kMinutesPerDay = 1440;

// Position (from 1) of the first blank at or after `start`, 0 when none.
long long FindBlank(const std::string& line, long long start) {
  if (start < 1) start = 1;
  if (start > static_cast<long long>(line.size())) return 0;
  const size_t at = line.find(' ', static_cast<size_t>(start - 1));
  return at == std::string::npos ? 0 : static_cast<long long>(at) + 1;
}

// p1 to p9 of the line: p7 is searched from two characters after p6.
std::array<long long, 10> BlankPositions(const std::string& line) {
  std::array<long long, 10> p{};
  // Starting two past p6 keeps a blank right after it from ending that field. A blank not found
  // gives 0, and the next search then starts again at the front of the line.
  for (int i = 1; i <= 9; ++i) p[i] = FindBlank(line, p[i - 1] + (i == 7 ? 2 : 1));
  return p;
}

// The cut begins on the blank at `from`, which Trim removes: in "5 JOHN DOE", positions 2 and 7
// give " JOHN", then "JOHN".
std::string Between(const std::string& line, long long from, long long to) {
  return Trim(Mid(line, from, to - from));
}

void ReadSpeeds(const std::string& speeds, DoorUser& user) {
  const size_t comma = speeds.find(',');
  if (comma != std::string::npos) {
    user.portSpeed = TrimLeft(speeds.substr(0, comma));
    user.connectSpeed = TrimRight(speeds.substr(comma + 1));
  } else {
    user.connectSpeed = speeds;
  }
  // Tested after the split, so LOCAL on either side of the comma replaces the connect speed.
  if (Contains(speeds, "LOCAL")) {
    user.connectSpeed = "LOCAL";
    user.localMode = true;
  }
}

// The smaller allowance less the minutes since logon; a logon before
// midnight counts across it, and no caller gets less than nothing.
int16_t MinutesLeft(int16_t a, int16_t b, int16_t logonMinute, const WallTime& now) {
  // Logon at 23:50 (1430) and now 00:10 (10) give -1420, corrected to 20; allowances of 60 and 45
  // then leave 25.
  int elapsed = now.MinuteOfDay() - logonMinute;
  if (elapsed < 0) elapsed += kMinutesPerDay;
  return ClampTo<int16_t>(std::max(0, std::min(a, b) - elapsed));
}

}  // namespace

int32_t GtuserSecurityLevel(char first) {
  // The ranges join without a gap: '0' to '9' give 62 to 53, 'A' to 'Z' 52 to 27, 'a' to 'z' 26 to
  // 1. Anything else, the '\0' of an empty line included, gives 63.
  if (first >= '0' && first <= '9') return 110 - first;
  if (first >= 'A' && first <= 'Z') return 117 - first;
  if (first >= 'a' && first <= 'z') return 123 - first;
  return 63;
}

void ReadGtuserBbs(const TextDropFile& file, const NodeConfig& config, const WallTime& now,
                   DoorUser& user) {
  user.dropFileType = dropfile::kGtuserBbs;
  user.comPort = config.hasPortLine ? std::max<int16_t>(1, config.portLine) : 1;
  user.nodeNumber = config.hasNodeLine ? std::max<int16_t>(1, config.nodeLine) : 1;
  // Trimming matters at both ends: the level is the first character and the logon time the last
  // five.
  const std::string line = Trim(file.Line(1));
  user.securityLevel = GtuserSecurityLevel(line.empty() ? '\0' : line[0]);
  const auto p = BlankPositions(line);
  user.firstName = Between(line, p[1], p[2]);
  user.lastName = Between(line, p[2], p[3]);
  // Blanks separate fields, so a last name of several words arrives joined by semicolons.
  std::replace(user.lastName.begin(), user.lastName.end(), ';', ' ');
  user.userName = user.firstName + " " + user.lastName;
  ReadSpeeds(Between(line, p[4], p[5]), user);
  if (Between(line, p[5], p[6]) == "ANSI") user.colorOn = true;
  user.lastDateOn = Between(line, p[6], p[7]);
  const int16_t minutesA = ToInt16(Between(line, p[7], p[8]));
  const int16_t minutesB = ToInt16(Between(line, p[8], p[9]));
  user.logonTime = Right(line, 5);
  user.logonMinute = MinuteOfDay(user.logonTime);
  user.minutesLeft = MinutesLeft(minutesA, minutesB, user.logonMinute, now);
  user.localDisplay = true;
  user.image.text = file;
}

}  // namespace soe
