/*
 * Checks USERINFO.DAT, which is read on top of the DOOR.SYS in the same directory. DOOR.SYS fills
 * the record first and USERINFO.DAT then overrides what it knows itself, so the order decides
 * which values survive. The write-back goes to USERINFO.DAT only.
 */
#include <gtest/gtest.h>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// The values differ from those in UserinfoDat, so a check shows which file a field came from: 2400
// against 9600, 10 minutes against 60.
std::vector<std::string> DoorSysBeside() {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";
  lines[1] = "2400";
  lines[3] = "5";
  lines[9] = "DOOR SYS NAME";
  lines[10] = "Paris";
  lines[14] = "80";
  lines[15] = "12";
  lines[18] = "10";
  lines[43] = "08:00";
  return lines;
}

// A USERINFO.DAT in the form the door writes back.
std::vector<std::string> UserinfoDat() {
  return {"Ada Lovelace", "9600",    "kept 3", "ANSI",  "Y",       "09:45 am", "kept 7",
          "60",           "kept 9",  "10",     "-11",   "kept 12", "13",       "kept 14",
          "Countess",     "kept 16", "70000",  "80000", "03-14-96"};
}

TEST_F(DropFileTest, UserinfoDatReadsTheDoorSysBesideItFirst) {
  dir.Write("DOOR.SYS", JoinLines(DoorSysBeside()));
  dir.Write("USERINFO.DAT", JoinLines(UserinfoDat()));
  Read("USERINFO.DAT");
  EXPECT_EQ(user.dropFileType, dropfile::kUserinfoDat);
  // From USERINFO.DAT, overriding DOOR.SYS.
  EXPECT_EQ(user.userName, "Ada Lovelace");
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.minutesLeft, 60);
  // The " am" is dropped, and 9 * 60 + 45 gives the 585 below.
  EXPECT_EQ(user.logonTime, "09:45");
  EXPECT_EQ(user.logonMinute, 585);
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.aliasName, "Countess");
  // From DOOR.SYS only.
  EXPECT_EQ(user.location, "Paris");
  EXPECT_EQ(user.securityLevel, 80);
  EXPECT_EQ(user.timesOn, 12);
  EXPECT_EQ(user.nodeNumber, 5);
  EXPECT_EQ(user.comPort, 1);
}

TEST_F(DropFileTest, UserinfoDatAloneIsWrittenBack) {
  dir.Write("door.sys", JoinLines(DoorSysBeside(), false));
  dir.Write("userinfo.dat", JoinLines(UserinfoDat(), false));
  Read("userinfo.dat");
  WriteBack(42);
  std::vector<std::string> expected = UserinfoDat();
  expected[7] = "42";
  EXPECT_EQ(dir.Read("userinfo.dat"), JoinLines(expected, false));
  EXPECT_EQ(dir.Read("door.sys"), JoinLines(DoorSysBeside(), false));
}

// Location 30 belongs to the DOOR.SYS reader, which shows that this file is opened before
// USERINFO.DAT.
TEST_F(DropFileTest, UserinfoDatWithoutItsDoorSysIsError53At30) {
  dir.Write("USERINFO.DAT", JoinLines(UserinfoDat()));
  try {
    Read("USERINFO.DAT");
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.location(), 30);
  }
}

}  // namespace
}  // namespace soe::test
