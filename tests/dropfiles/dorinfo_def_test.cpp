/*
 * Checks reading a DORINFOx.DEF into the caller record, writing the minutes back, and taking the
 * node number from the file's name, as no line in it gives one. The tests change single lines of
 * one 13-line sample and pass it through Read and WriteBack of the fixture.
 */
#include <gtest/gtest.h>

#include "dropfiles/dorinfo_def_reader.h"
#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// A DORINFOx.DEF in the form the door writes back.
std::vector<std::string> DorinfoDef() {
  // The blank before 0, 110 and 60 is the place of the sign, the form in which SignedNumber
  // prints.
  return {"Example BBS", "Sam", "Sysop",    "COM2",   "2400 BAUD,N,8,1",
          " 0",          "ADA", "LOVELACE", "London", "1",
          " 110",        " 60", "-1"};
}

TEST_F(DropFileTest, DorinfoDefFillsTheCallerRecord) {
  dir.Write("DORINFO1.DEF", JoinLines(DorinfoDef()));
  Read("DORINFO1.DEF");
  EXPECT_EQ(user.dropFileType, dropfile::kDorinfoDef);
  EXPECT_EQ(user.comPort, 2);
  EXPECT_EQ(user.connectSpeed, "2400");
  EXPECT_EQ(user.portSpeed, "2400");
  EXPECT_FALSE(user.localMode);
  EXPECT_EQ(user.userName, "ADA LOVELACE");
  EXPECT_EQ(user.firstName, "ADA");
  EXPECT_EQ(user.lastName, "LOVELACE");
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_EQ(user.nodeNumber, 1);
  EXPECT_EQ(user.timesOn, 1);
  EXPECT_EQ(user.lastDateOn, "01-01-80");
  EXPECT_EQ(user.logonTime, "10:30");
}

TEST_F(DropFileTest, DorinfoDefRoundTripWritesSignedMinutes) {
  dir.Write("DORINFO1.DEF", JoinLines(DorinfoDef()));
  Read("DORINFO1.DEF");
  WriteBack(45);
  std::vector<std::string> expected = DorinfoDef();
  expected[5] = "0";  // network line: text, blanks removed
  expected[11] = " 45";
  EXPECT_EQ(dir.Read("DORINFO1.DEF"), JoinLines(expected));
}

// One character after DORINFO gives the node: digits stand for themselves, and letters go on from
// 10, so A is 10 and Z is 35 in either case. 0 gives node 1.
TEST_F(DropFileTest, DorinfoDefNodeFromTheName) {
  struct Case {
    const char* name;
    int16_t node;
  };
  for (const Case& c : std::vector<Case>{{"DORINFO1.DEF", 1},
                                         {"DORINFO3.DEF", 3},
                                         {"DORINFO0.DEF", 1},
                                         {"DORINFOA.DEF", 10},
                                         {"dorinfoa.def", 10},
                                         {"DORINFOZ.DEF", 35},
                                         // No node in the name: node 1.
                                         {"DORINFO.DEF", 1},
                                         {"dorinfo.def", 1},
                                         {"DORINFO_.DEF", 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DorinfoNodeFromPath(c.name), c.node);
    dir.Write(c.name, JoinLines(DorinfoDef()));
    user = {};
    Read(c.name);
    EXPECT_EQ(user.nodeNumber, c.node);
  }
  // A BBS's node directory above the name lends it nothing.
  for (const char* path :
       {"/bbs/node1/DORINFO.DEF", "/BBS/NODE7/DORINFO.DEF", "/X/DORINFO", "DORINFO12.DEF"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(DorinfoNodeFromPath(path), 1);
  }
  // Here the 7 comes from the file's name, not from NODE7.
  EXPECT_EQ(DorinfoNodeFromPath("/BBS/NODE7/DORINFO7.DEF"), 7);
  std::filesystem::create_directories(dir / "node3");
  dir.Write("node3/DORINFO.DEF", JoinLines(DorinfoDef()));
  user = {};
  // The same rule through a full Read: node3 in the path does not make this node 3.
  Read("node3/DORINFO.DEF");
  EXPECT_EQ(user.nodeNumber, 1);
}

// A file of 12 lines stays at 12 and is not filled up to the sample's 13. Zero minutes are written
// as " 0", with the sign place.
TEST_F(DropFileTest, DorinfoDefLocalPortWritesCom0AndTwelveLines) {
  std::vector<std::string> lines = DorinfoDef();
  lines[3] = "COM0";
  lines.resize(12);
  dir.Write("DORINFO2.DEF", JoinLines(lines, false));
  Read("DORINFO2.DEF");
  EXPECT_TRUE(user.localMode);
  EXPECT_EQ(user.comPort, 0);
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  WriteBack(0);
  const auto back = SplitDropFileLines(ReadBytes("DORINFO2.DEF"), 99);
  EXPECT_EQ(back.Count(), 12u);
  EXPECT_EQ(back.Line(4), "COM0");
  EXPECT_EQ(back.Line(12), " 0");
  EXPECT_FALSE(back.crlf);
}

TEST_F(DropFileTest, DorinfoDefBareSpeedAndNoColour) {
  std::vector<std::string> lines = DorinfoDef();
  lines[4] = "38400";
  lines[9] = "0";
  dir.Write("DORINFO1.DEF", JoinLines(lines));
  Read("DORINFO1.DEF");
  EXPECT_EQ(user.connectSpeed, "38400");
  EXPECT_FALSE(user.colorOn);
}

}  // namespace
}  // namespace soe::test
