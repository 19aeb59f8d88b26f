/*
 * Checks that a DOOR32.SYS fills the caller record and the link's type and handle, and that
 * WriteBack leaves the file as it was.
 */
#include <gtest/gtest.h>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

std::vector<std::string> Door32Sys() {
  return {"2",  "7", "115200", "Example BBS 1.0", "42", "Ada Lovelace", "Countess", "110",
          "60", "1", "4"};
}

// The file has no lines for the number of calls, the last date or the logon time, so those get 1,
// 01-01-80 and the clock's 10:30.
TEST_F(DropFileTest, Door32SysFillsTheCallerAndTheLink) {
  dir.Write("door32.sys", JoinLines(Door32Sys(), false));
  Read("door32.sys");
  EXPECT_EQ(user.dropFileType, dropfile::kDoor32Sys);
  EXPECT_EQ(user.door32CommType, 2);
  EXPECT_EQ(user.door32Handle, 7);
  EXPECT_EQ(user.connectSpeed, "115200");
  EXPECT_EQ(user.userName, "Ada Lovelace");
  EXPECT_EQ(user.firstName, "Ada");
  EXPECT_EQ(user.aliasName, "Countess");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_TRUE(user.ansiOn);
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.nodeNumber, 4);
  EXPECT_TRUE(user.localDisplay);
  EXPECT_EQ(user.timesOn, 1);
  EXPECT_EQ(user.lastDateOn, "01-01-80");
  EXPECT_EQ(user.logonTime, "10:30");
}

// Type 0, handle -1 and the speed LOCAL together still do not make the caller local.
TEST_F(DropFileTest, Door32SysIsNeverLocalAndNeverWrittenBack) {
  std::vector<std::string> lines = Door32Sys();
  lines[0] = "0";
  lines[1] = "-1";
  lines[2] = "LOCAL";
  lines[9] = "0";
  dir.Write("DOOR32.SYS", JoinLines(lines));
  Read("DOOR32.SYS");
  EXPECT_FALSE(user.localMode);
  EXPECT_EQ(user.door32Handle, -1);
  EXPECT_FALSE(user.ansiOn);
  WriteBack(5);
  // The file still says 60 minutes, not 5.
  EXPECT_EQ(dir.Read("DOOR32.SYS"), JoinLines(lines));
}

}  // namespace
}  // namespace soe::test
