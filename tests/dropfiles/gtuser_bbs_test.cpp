/*
 * Checks the one-line GTUSER.BBS format: how the line splits into caller fields, how its first
 * character becomes a security level, and how the time left follows from the logon time and the
 * test clock. Most tests write a variant of one sample line and read it through the fixture. The
 * format is read only, so a write-back must leave the file as it was.
 */
#include <gtest/gtest.h>

#include "dropfiles/gtuser_bbs_reader.h"
#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// The semicolon in the last name is read as a blank and the comma parts port speed from connect
// speed. The line must end in a five-character time, which the midnight test overwrites.
constexpr char kGtuser[] = "A ADA LOVE;LACE X 2400,9600 ANSI 03-15-96 60 45 10:10";

TEST_F(DropFileTest, GtuserBbsFillsTheCallerRecord) {
  dir.Write("GTUSER.BBS", std::string("  ") + kGtuser + "\r\n");
  config.hasPortLine = true;
  config.portLine = 3;
  config.hasNodeLine = true;
  config.nodeLine = 7;
  Read("GTUSER.BBS");
  EXPECT_EQ(user.dropFileType, dropfile::kGtuserBbs);
  EXPECT_EQ(user.securityLevel, 52);
  EXPECT_EQ(user.firstName, "ADA");
  EXPECT_EQ(user.lastName, "LOVE LACE");
  EXPECT_EQ(user.userName, "ADA LOVE LACE");
  EXPECT_EQ(user.portSpeed, "2400");
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.lastDateOn, "03-15-96");
  EXPECT_EQ(user.logonTime, "10:10");
  EXPECT_EQ(user.logonMinute, 610);
  EXPECT_EQ(user.minutesLeft, 45 - 20);  // the smaller allowance less 20 minutes on
  EXPECT_EQ(user.comPort, 3);
  EXPECT_EQ(user.nodeNumber, 7);
  EXPECT_FALSE(user.localMode);
  EXPECT_TRUE(user.localDisplay);
}

// Levels count down through digits, capitals and small letters: '0' is 62, 'A' is 52 and 'z' is 26
// - 25 = 1. Other characters give 63.
TEST_F(DropFileTest, GtuserBbsSecurityFromTheFirstCharacter) {
  struct Case {
    char first;
    int32_t level;
  };
  for (const Case& c : std::vector<Case>{{'0', 62},
                                         {'9', 53},
                                         {'A', 52},
                                         {'Z', 27},
                                         {'a', 26},
                                         {'z', 1},
                                         {'%', 63},
                                         {'\0', 63}}) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(GtuserSecurityLevel(c.first), c.level);
  }
  dir.Write("GTUSER.BBS", "%" + std::string(kGtuser + 1) + "\n");
  Read("GTUSER.BBS");
  EXPECT_EQ(user.securityLevel, 63);
}

// From 23:50 to 00:05 is 10 + 5 = 15 minutes, leaving 30 of 45. From 09:00 to 10:30 is 90, more
// than the allowance, so the result stops at 0.
TEST_F(DropFileTest, GtuserBbsCountsTheMinutesAcrossMidnight) {
  struct Case {
    const char* logon;
    WallTime now;
    int16_t left;
  };
  for (const Case& c : std::vector<Case>{{"23:50", {2026, 3, 15, 0, 5, 0, 0}, 45 - 15},
                                         {"09:00", {2026, 3, 14, 10, 30, 0, 0}, 0},
                                         {"10:30", {2026, 3, 14, 10, 30, 0, 0}, 45}}) {
    SCOPED_TRACE(c.logon);
    clock.SetWall(c.now);
    std::string line = kGtuser;
    line.replace(line.size() - 5, 5, c.logon);
    dir.Write("GTUSER.BBS", line + "\n");
    user = {};
    Read("GTUSER.BBS");
    EXPECT_EQ(user.minutesLeft, c.left);
  }
}

TEST_F(DropFileTest, GtuserBbsLocalWithDefaultPortAndNodeAndNoWriteBack) {
  // Without configured port and node lines both default to 1.
  const std::string line = "B SAM SYSOP X LOCAL ASCII 03-15-96 60 45 10:10";
  dir.Write("gtuser.bbs", line + "\r\n");
  Read("gtuser.bbs");
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  EXPECT_TRUE(user.localMode);
  EXPECT_FALSE(user.colorOn);
  EXPECT_EQ(user.comPort, 1);
  EXPECT_EQ(user.nodeNumber, 1);
  WriteBack(5);
  EXPECT_EQ(dir.Read("gtuser.bbs"), line + "\r\n");
}

TEST_F(DropFileTest, GtuserBbsGarbageGivesEmptyFields) {
  dir.Write("GTUSER.BBS", "x\n");
  Read("GTUSER.BBS");
  // The blank that joins first and last name remains though both are empty.
  EXPECT_EQ(user.userName, " ");
  EXPECT_EQ(user.firstName, "");
  EXPECT_EQ(user.securityLevel, 3);  // "x"
}

}  // namespace
}  // namespace soe::test
