#include <gtest/gtest.h>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// A TRIBBS.SYS in the form the door writes back.
std::vector<std::string> TribbsSys() {
  return {"42",   "Ada Lovelace", "SECRET",  "110",      "N",           "Y",
          "60",   "555-0100",     "London",  "12-10-15", "3",           "2",
          "9600", "38400",        "kept 15", "Y",        "Example BBS", "Sam Sysop"};
}

TEST_F(DropFileTest, TribbsSysFillsTheCallerRecordAndTheSysop) {
  dir.Write("TRIBBS.SYS", JoinLines(TribbsSys()));
  // The name on the file's last line must replace this one and also supply the sysop's first and
  // last name.
  config.sysopName = "Config Name";
  Read("TRIBBS.SYS");
  EXPECT_EQ(user.dropFileType, dropfile::kTribbsSys);
  EXPECT_EQ(user.userRecordNumber, 42);
  EXPECT_EQ(user.userName, "Ada Lovelace");
  EXPECT_EQ(user.firstName, "Ada");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_TRUE(user.ansiOn);
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_EQ(user.comPort, 2);
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.portSpeed, "38400");
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.timesOn, 1);
  // The sample's own date is not used: this format expects a fixed date, where SFDOORS.DAT takes
  // the clock's.
  EXPECT_EQ(user.lastDateOn, "01-01-80");
  EXPECT_EQ(config.sysopName, "Sam Sysop");
  EXPECT_EQ(config.sysopFirstName, "Sam");
  EXPECT_EQ(config.sysopLastName, "Sysop");
}

TEST_F(DropFileTest, TribbsSysRoundTripKeepsBlanksAsRead) {
  std::vector<std::string> lines = TribbsSys();
  // The blanks at the end of the name and before the location must survive both ways, as must the
  // LF line ends.
  lines[1] = "Ada Lovelace ";  // used as read
  lines[8] = " London";
  dir.Write("TRIBBS.SYS", JoinLines(lines, false));
  Read("TRIBBS.SYS");
  EXPECT_EQ(user.location, " London");
  WriteBack(42);
  lines[6] = "42";
  EXPECT_EQ(dir.Read("TRIBBS.SYS"), JoinLines(lines, false));
}

TEST_F(DropFileTest, TribbsSysZeroSpeedsAreLocal) {
  std::vector<std::string> lines = TribbsSys();
  lines[12] = "0";
  lines[13] = "0";
  dir.Write("TRIBBS.SYS", JoinLines(lines));
  Read("TRIBBS.SYS");
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  EXPECT_EQ(user.portSpeed, "LOCAL");
  EXPECT_TRUE(user.localMode);
  // Both speeds are LOCAL in the record by now, but the file must get its zeros back, not the
  // word.
  WriteBack(42);
  lines[6] = "42";
  EXPECT_EQ(dir.Read("TRIBBS.SYS"), JoinLines(lines));
}

}  // namespace
}  // namespace soe::test
