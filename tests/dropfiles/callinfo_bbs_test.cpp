/*
 * Checks how a CALLINFO.BBS is read into the caller record and written back. The tests start from
 * one sample of 36 lines, change single lines of it, put it in the fixture's directory and call
 * Read, then compare the fixture's user record or the file after WriteBack. Indexes into the
 * vector count from 0 and Line() counts from 1, so lines[1] is Line(2).
 */
#include <gtest/gtest.h>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// A CALLINFO.BBS in the form the door writes back.
std::vector<std::string> CallinfoBbs() {
  // The "kept" texts carry their own line number, so a line that moved in the round trip shows up
  // in the comparison.
  return {"Ada Lovelace",
          "3",
          "London",
          "110",
          "60",
          "COLOR",
          "SECRET",
          "42",
          "15",
          "kept 10",
          "09:45 03/14/96",
          "1,2,3",
          "2",
          "2048",
          "100",
          "77",
          "555-0100",
          "03/15/96",
          "N",
          "Z",
          "03-14-96",
          "57",
          "24",
          "kept 24",
          "5",
          "7",
          "kept 27",
          "REMOTE",
          "COM2",
          "12-10-15",
          "38400",
          "kept 32",
          "MNP5",
          "kept 34",
          "3",
          "kept 36"};
}

// Several fields are converted on the way in: speed code "3" becomes 9600, 09:45 becomes minute 9
// * 60 + 45 = 585, and the date's slashes become dashes.
TEST_F(DropFileTest, CallinfoBbsFillsTheCallerRecord) {
  dir.Write("CALLINFO.BBS", JoinLines(CallinfoBbs()));
  Read("CALLINFO.BBS");
  EXPECT_EQ(user.dropFileType, dropfile::kCallinfoBbs);
  EXPECT_EQ(user.userName, "Ada Lovelace");
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.minutesUsed, 15);
  EXPECT_EQ(user.logonTime, "09:45");
  EXPECT_EQ(user.logonMinute, 585);
  EXPECT_EQ(user.lastDateOn, "03-15-96");
  EXPECT_EQ(user.timesOn, 57);
  EXPECT_EQ(user.comPort, 2);
  EXPECT_FALSE(user.localMode);
  EXPECT_EQ(user.portSpeed, "38400");
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_TRUE(user.localDisplay);
}

TEST_F(DropFileTest, CallinfoBbsRoundTripChangesOnlyTheTimeLeft) {
  std::vector<std::string> lines = CallinfoBbs();
  lines[9] = "  kept with blanks  ";  // kept lines go back as read
  dir.Write("CALLINFO.BBS", JoinLines(lines));
  Read("CALLINFO.BBS");
  WriteBack(42);
  lines[4] = "42";
  EXPECT_EQ(dir.Read("CALLINFO.BBS"), JoinLines(lines));
}

TEST_F(DropFileTest, CallinfoBbsSpeedCodes) {
  struct Case {
    const char* code;
    const char* speed;
    bool localMode;
  };
  for (const Case& c : std::vector<Case>{{"0", "2400", false},
                                         {"1", "300", false},
                                         {"2", "1200", false},
                                         {"3", "9600", false},
                                         {"4", "19200", false},
                                         {"5", "LOCAL", true},
                                         {"7", "7", false}}) {
    SCOPED_TRACE(c.code);
    std::vector<std::string> lines = CallinfoBbs();
    lines[1] = c.code;
    dir.Write("CALLINFO.BBS", JoinLines(lines));
    // Read fills the shared record, so it is emptied to keep one case's values out of the next.
    user = {};
    Read("CALLINFO.BBS");
    EXPECT_EQ(user.connectSpeed, c.speed);
    EXPECT_EQ(user.localMode, c.localMode);
    WriteBack(42);
    const auto back = SplitDropFileLines(ReadBytes("CALLINFO.BBS"), 99);
    // The code goes back, not the speed it stood for: "3" is 9600 in the record and "3" again in
    // the file.
    EXPECT_EQ(back.Line(2), c.code);
    EXPECT_EQ(back.Count(), 36u);
  }
}

// The name is matched in either case, and both an empty line and COM16 count as port 0, which is
// local.
TEST_F(DropFileTest, CallinfoBbsPortLine) {
  struct Case {
    const char* port;
    int16_t comPort;
    bool localMode;
  };
  // COM0 is local even with a speed; a bare number is the port itself.
  for (const Case& c : std::vector<Case>{{"COM0", 0, true},
                                         {"1", 1, false},
                                         {"com4", 4, false},
                                         {"COM16", 0, true},
                                         {"", 0, true}}) {
    SCOPED_TRACE(c.port);
    std::vector<std::string> lines = CallinfoBbs();
    lines[28] = c.port;
    dir.Write("CALLINFO.BBS", JoinLines(lines));
    user = {};
    Read("CALLINFO.BBS");
    EXPECT_EQ(user.comPort, c.comPort);
    EXPECT_EQ(user.localMode, c.localMode);
    EXPECT_EQ(user.connectSpeed, c.localMode ? "LOCAL" : "9600");
  }
}

// Lines missing from the file read as empty: no minutes, and node 1 in place of 0. The write fills
// the file up to 36 lines and keeps its bare LF line ends.
TEST_F(DropFileTest, CallinfoBbsShortFileGivesNodeOne) {
  dir.Write("CALLINFO.BBS", JoinLines({"Ada Lovelace", "0"}, false));
  Read("CALLINFO.BBS");
  EXPECT_EQ(user.nodeNumber, 1);
  EXPECT_EQ(user.minutesLeft, 0);
  WriteBack(42);
  const auto back = SplitDropFileLines(ReadBytes("CALLINFO.BBS"), 99);
  EXPECT_EQ(back.Count(), 36u);
  EXPECT_FALSE(back.crlf);
}

}  // namespace
}  // namespace soe::test
