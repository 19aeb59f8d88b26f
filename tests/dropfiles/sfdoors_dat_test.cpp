/*
 * Checks the line-based SFDOORS.DAT format, from a full read to a write-back that may alter
 * nothing but the minutes left. Values the record can't hold, or turns into another form, must
 * still return to the file with their original text. The logon time conversion is also tested on
 * its own.
 */
#include <gtest/gtest.h>

#include "dropfiles/sfdoors_dat_reader.h"
#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// An SFDOORS.DAT in the form the door writes back.
std::vector<std::string> SfdoorsDat() {
  // Line n is at index n - 1. The "kept" entries carry their own line number, so a shifted or lost
  // line shows at once in a comparison.
  return {"42",      "ADA LOVELACE", "SECRET",   "ADA",     "9600",    "2",       "60",
          "123",     "kept 9",       "TRUE",     "110",     "5",       "7",       "90",
          "34500",   "120",          "kept 17",  "kept 18", "kept 19", "kept 20", "TRUE",
          "kept 22", "kept 23",      "3",        "999",     "2",       "2048",    "100",
          "300",     "400",          "555-0100", "London",  "kept 33"};
}

TEST_F(DropFileTest, SfdoorsDatFillsTheCallerRecord) {
  dir.Write("SFDOORS.DAT", JoinLines(SfdoorsDat()));
  Read("SFDOORS.DAT");
  EXPECT_EQ(user.dropFileType, dropfile::kSfdoorsDat);
  EXPECT_EQ(user.userRecordNumber, 42);
  EXPECT_EQ(user.userName, "ADA LOVELACE");
  EXPECT_EQ(user.firstName, "ADA");
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.comPort, 2);
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_TRUE(user.ansiOn);
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.logonSeconds, 34500);
  // 34500 seconds are 9 hours and 2100 seconds, or 35 minutes. The parts are not padded, so 32700
  // gives "9:5".
  EXPECT_EQ(user.logonTime, "9:35");
  EXPECT_EQ(user.logonMinute, 630);  // the clock's
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_EQ(user.lastDateOn, "03-14-26");
  EXPECT_EQ(user.timesOn, 1);
  EXPECT_EQ(user.location, "London");
}

TEST_F(DropFileTest, SfdoorsDatRoundTripChangesOnlyTheTimeLeft) {
  dir.Write("SFDOORS.DAT", JoinLines(SfdoorsDat()));
  Read("SFDOORS.DAT");
  WriteBack(42);
  std::vector<std::string> expected = SfdoorsDat();
  expected[6] = "42";
  EXPECT_EQ(dir.Read("SFDOORS.DAT"), JoinLines(expected));
}

TEST_F(DropFileTest, SfdoorsDatLogonTimes) {
  EXPECT_EQ(SfdoorsLogonTime(34500), "9:35");
  EXPECT_EQ(SfdoorsLogonTime(32700), "9:5");
  EXPECT_EQ(SfdoorsLogonTime(0), "0:0");
}

TEST_F(DropFileTest, SfdoorsDatByteCountsAboveTheFieldGoBackAsRead) {
  std::vector<std::string> lines = SfdoorsDat();
  lines[4] = "0";             // speed 0: local
  // The record holds this at 2147483647, the 32-bit maximum, yet the write-back must give the
  // original digits.
  lines[28] = "5000000000";   // upload KB total beyond 32 bits
  lines[24] = "-3000000000";  // a kept number
  lines[20] = "FALSE";
  lines.resize(32);
  dir.Write("SFDOORS.DAT", JoinLines(lines, false));
  Read("SFDOORS.DAT");
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  EXPECT_TRUE(user.localMode);
  EXPECT_EQ(user.uploadKTotal, 2147483647);
  EXPECT_FALSE(user.errorCorrected);
  WriteBack(42);
  lines[6] = "42";
  EXPECT_EQ(dir.Read("SFDOORS.DAT"), JoinLines(lines, false));
}

}  // namespace
}  // namespace soe::test
