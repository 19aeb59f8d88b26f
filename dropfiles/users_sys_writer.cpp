/*
 * Writes the door's results back for a USERS.SYS start. WriteUsersSysFiles goes through the
 * caller's user-file record, the PCBOARD.SYS beside it and the USERS.SYS record, in that order.
 * Each USERS.SYS field is set in a copy of the record held since start-up, so the other bytes go
 * back as read.
 */
#include "dropfiles/users_sys_writer.h"

#include <array>

#include "dropfiles/binary_record.h"
#include "dropfiles/conversions.h"
#include "dropfiles/drop_file_access.h"
#include "dropfiles/pcboard_sys_writer.h"
#include "dropfiles/users_sys_reader.h"

namespace soe {

namespace {

constexpr int kWriteLocation = 0;
// For a year without a leap day; PcboardDayNumber accounts for that day in its year part.
constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};

int TwoCharacterNumber(const std::string& text, long long start) {
  return RoundHalfEven(LeadingValue(Mid(text, start, 2)));
}

}  // namespace

int32_t PcboardDayNumber(const std::string& yymmdd) {
  const int yy = TwoCharacterNumber(yymmdd, 1);
  const int mm = TwoCharacterNumber(yymmdd, 3);
  const int dd = TwoCharacterNumber(yymmdd, 5);
  int32_t t = (yy + 1900) * 36525;
  // In a leap year, January and February come before the added day. For 960115 this makes the year
  // part 35063 instead of 35064, and the result 35078.
  if (t % 100 == 0 && mm < 3) t -= 1;
  t = (t - 1900 * 36525) / 100;
  // A month outside 1 to 12 adds no days rather than reading outside the table.
  const int beforeMonth = mm >= 1 && mm <= 12 ? kDaysBeforeMonth[mm - 1] : 0;
  return t + dd + beforeMonth;
}

std::vector<uint8_t> UpdatedUsersSysRecord(const DoorUser& user, int sysopTimeAdjust,
                                           const WallTime& now) {
  std::vector<uint8_t> record = user.image.usersSys;
  PutByte(record, 39, 1);
  PutText(record, 134, 6, now.HoursMinutes() + " ");
  PutText(record, 141, 1, user.protocol);
  PutInt16(record, 145, user.securityLevel);
  PutByte(record, 149, user.pageLength);
  PutInt16(record, 150, user.uploads);
  PutInt16(record, 152, user.downloads);
  // Widened before adding, so the sum cannot overflow an int.
  PutInt16(record, 220, static_cast<long long>(sysopTimeAdjust) + user.elapsedMinutes);
  // Day numbers pass 32767, the most a signed 16-bit number holds, during 1989.
  PutLow16(record, 222, PcboardDayNumber(user.expirationDate));
  PutInt32(record, 250, 0);
  PutInt32(record, 254, 0);
  // The alias takes bytes 259 to 284, which only the long record of 285 has.
  if (record.size() >= kUsersSysLongRecord) PutText(record, 259, 26, user.aliasName);
  return record;
}

void WriteUsersSysFiles(const DoorUser& user, int minutesLeftNow, int sysopTimeAdjust,
                        Clock& clock) {
  const WallTime now = clock.Now();
  WritePcboardUserRecord(user, clock);
  ReplaceRecord(user.image.pcboardSysPath, 1,
                UpdatedPcboardSysRecord(user, minutesLeftNow, LanguageField::kKeep),
                kWriteLocation);
  ReplaceRecord(user.image.path, 1, UpdatedUsersSysRecord(user, sysopTimeAdjust, now),
                kWriteLocation);
}

}  // namespace soe
