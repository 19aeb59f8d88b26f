#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/run_time_error.h"
#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// A DOOR.SYS in the form the door writes back, so a round trip changes
// only the time left (lines 18 and 19).
std::vector<std::string> DoorSys() {
  return {"COM2:",      "38400",    "8",         "3",         "115200",
          "Y",          "N",        "Y",         "N",         "Ada Lovelace",
          "London, UK", "555-0100", "555-0101",  "SECRET",    "110",
          "57",         "03-15-96", "3600",      "60",        "GR",
          "24",         "N",        "1,2,3",     "2",         "12-31-99",
          "42",         "Z",        "5",         "7",         "100",
          "2048",       "12-10-15", "C:\\BBS\\", "C:\\GEN\\", "Sysop Sam",
          "Countess",   "02:00",    "Y",         "Y",         "N",
          "7",          "9",        "03-14-96",  "09:45",     "21:30",
          "10",         "2",        "300",       "400",       "Nice caller",
          "4",          "12"};
}

TEST_F(DropFileTest, DoorSysFillsTheCallerRecord) {
  dir.Write("DOOR.SYS", JoinLines(DoorSys()));
  Read("DOOR.SYS");
  EXPECT_EQ(user.dropFileType, dropfile::kDoorSys);
  EXPECT_EQ(user.comPort, 2);
  EXPECT_EQ(user.connectSpeed, "38400");
  EXPECT_FALSE(user.localMode);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_EQ(user.portSpeed, "115200");
  EXPECT_TRUE(user.localDisplay);
  EXPECT_FALSE(user.printerOn);
  EXPECT_TRUE(user.pageBell);
  EXPECT_EQ(user.userName, "Ada Lovelace");
  EXPECT_EQ(user.firstName, "Ada");
  EXPECT_EQ(user.location, "London, UK");
  EXPECT_EQ(user.password, "SECRET");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.timesOn, 57);
  EXPECT_EQ(user.lastDateOn, "03-15-96");
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.userRecordNumber, 42);
  EXPECT_EQ(user.uploads, 5);
  EXPECT_EQ(user.downloads, 7);
  EXPECT_EQ(user.aliasName, "Countess");
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.logonTime, "09:45");
  EXPECT_EQ(user.logonMinute, 585);
  EXPECT_EQ(user.messagesLeft, 12);
}

TEST_F(DropFileTest, DoorSysRoundTripChangesOnlyTheTimeLeft) {
  dir.Write("DOOR.SYS", JoinLines(DoorSys()));
  Read("DOOR.SYS");
  WriteBack(42);
  std::vector<std::string> expected = DoorSys();
  // The time stands in the file twice, in seconds and in minutes, and both have to change
  // together: 42 * 60 = 2520.
  expected[17] = "2520";  // seconds left now
  expected[18] = "42";
  EXPECT_EQ(dir.Read("DOOR.SYS"), JoinLines(expected));
}

// Sysops link node directories: a drop file that is a link is read through
// it and written back into the file it names, which keeps its mode; the
// link stays a link, so the BBS reads the minutes left through it.
TEST_F(DropFileTest, ALinkedDropFileIsWrittenBackWhereItPoints) {
  dir.Write("bbs/node3/DOOR.SYS", JoinLines(DoorSys()));
  ASSERT_EQ(::chmod((dir / "bbs/node3/DOOR.SYS").c_str(), 0640), 0);
  // The target is relative, so it is resolved from the directory the link is in.
  std::filesystem::create_symlink("bbs/node3/DOOR.SYS", dir / "DOOR.SYS");
  Read("DOOR.SYS");
  EXPECT_EQ(user.userName, "Ada Lovelace");
  WriteBack(42);
  // is_symlink looks at the link itself. Replacing the name DOOR.SYS with a new file would leave a
  // regular file here and the BBS's own file unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "DOOR.SYS"));
  std::vector<std::string> expected = DoorSys();
  expected[17] = "2520";
  expected[18] = "42";
  EXPECT_EQ(dir.Read("bbs/node3/DOOR.SYS"), JoinLines(expected));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "bbs/node3/DOOR.SYS").c_str(), &st), 0);
  // The mask takes off the file type bits and leaves the mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // One entry in the target's directory: the write leaves no helper file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "bbs/node3"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(DropFileTest, DoorSysKeepsItsLineCountAndLineEnds) {
  struct Case {
    size_t lines;
    bool emptyLine33;
    bool crlf;
  };
  for (const Case& c : std::vector<Case>{{52, true, true},
                                         {52, false, false},
                                         {33, false, true},
                                         {32, false, false},
                                         {20, false, true}}) {
    SCOPED_TRACE(c.lines);
    std::vector<std::string> lines = DoorSys();
    // Done before the resize, while the vector still has 52 entries.
    if (c.emptyLine33) lines[32] = "";
    lines.resize(c.lines);
    dir.Write("DOOR.SYS", JoinLines(lines, c.crlf));
    user = {};
    Read("DOOR.SYS");
    WriteBack(42);
    const auto back = SplitDropFileLines(ReadBytes("DOOR.SYS"), 100);
    EXPECT_EQ(back.Count(), std::max<size_t>(c.lines, 32));
    EXPECT_EQ(back.crlf, c.crlf);
    EXPECT_EQ(back.Line(33), c.lines >= 33 && !c.emptyLine33 ? "C:\\BBS\\" : "");
  }
}

TEST_F(DropFileTest, DoorSysLocalPortsAndCaseOfFlags) {
  std::vector<std::string> lines = DoorSys();
  lines[0] = "local";
  lines[5] = "y";     // lower case: not the local display flag
  lines[19] = "rip";  // upper-cased first: colour
  lines[43] = "";     // no logon time: the clock's
  dir.Write("DOOR.SYS", JoinLines(lines));
  Read("DOOR.SYS");
  EXPECT_EQ(user.comPortName, "COM0:");
  EXPECT_EQ(user.comPort, 0);
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  EXPECT_TRUE(user.localMode);
  EXPECT_FALSE(user.localDisplay);
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.graphicsText, "RIP");
  EXPECT_EQ(user.logonTime, "10:30");
  EXPECT_EQ(user.logonMinute, 630);
  WriteBack(5);
  EXPECT_EQ(SplitDropFileLines(ReadBytes("DOOR.SYS"), 52).Line(1), "COM0:");

  // COM16: is treated as local too, with port 0, though the line names a port.
  lines[0] = "COM16:";
  dir.Write("DOOR.SYS", JoinLines(lines));
  user = {};
  Read("DOOR.SYS");
  EXPECT_TRUE(user.localMode);
  EXPECT_EQ(user.comPort, 0);
}

// A BBS on a 12-hour clock writes an evening logon as the morning's: a time
// twelve hours or more before now is taken as the afternoon's.
TEST_F(DropFileTest, DoorSysLogonTimeOnATwelveHourClock) {
  struct Case {
    int hour, minute;    // now
    const char* line44;  // as the BBS wrote it
    const char* logonTime;
    int16_t logonMinute;
  };
  // The limit is 720 minutes. At 19:30, minute 1170, a logon at 07:21, minute 441, is 729 minutes
  // old and moves on by 720 to 1161, or 19:21. At 19:20 it is 719 minutes old and stays. A time
  // later than now, such as 23:50 seen at 00:10, is left alone.
  for (const Case& c :
       std::vector<Case>{{19, 30, "07:21", "19:21", 1161},  // an evening caller
                         {19, 21, "07:21", "19:21", 1161},  // exactly twelve hours
                         {19, 20, "07:21", "07:21", 441},   // a long morning call
                         {13, 5, "1:00", "13:00", 780},
                         {12, 40, "12:30", "12:30", 750},  // noon on either clock
                         {23, 59, "12:30", "12:30", 750},
                         {0, 10, "23:50", "23:50", 1430},  // over midnight on a 24-hour clock
                         {10, 30, "09:45", "09:45", 585}}) {
    SCOPED_TRACE(c.line44);
    // Set before Read, since the logon time is judged against the clock while the file is read.
    clock.SetWall({2026, 3, 14, c.hour, c.minute, 0, 0});
    std::vector<std::string> lines = DoorSys();
    lines[43] = c.line44;
    dir.Write("DOOR.SYS", JoinLines(lines));
    user = {};
    Read("DOOR.SYS");
    EXPECT_EQ(user.logonTime, c.logonTime);
    EXPECT_EQ(user.logonMinute, c.logonMinute);
  }
}

// The record holds the clamped value, but the write gives back the file's own text as long as that
// value has not changed. Otherwise a round trip would turn 40000 into 32767 in the BBS's file.
TEST_F(DropFileTest, DoorSysNumbersTooLargeAreClampedAndWrittenBackAsRead) {
  std::vector<std::string> lines = DoorSys();
  lines[15] = "40000";       // times on, an int16
  lines[27] = "3000000000";  // uploads, an int32
  lines[17] = "unlimited";   // not a number: left as it was
  dir.Write("DOOR.SYS", JoinLines(lines));
  Read("DOOR.SYS");
  EXPECT_EQ(user.timesOn, 32767);
  EXPECT_EQ(user.uploads, 2147483647);
  WriteBack(42);
  const auto back = SplitDropFileLines(ReadBytes("DOOR.SYS"), 52);
  EXPECT_EQ(back.Line(16), "40000");
  EXPECT_EQ(back.Line(28), "3000000000");
  EXPECT_EQ(back.Line(18), "unlimited");
}

// Lines past the end read as empty texts, and as 0 where a number is expected, so a two-line file
// is no error.
TEST_F(DropFileTest, DoorSysShortFileReadsWithEmptyFields) {
  dir.Write("DOOR.SYS", "COM1:\n2400\n");
  Read("DOOR.SYS");
  EXPECT_EQ(user.connectSpeed, "2400");
  EXPECT_EQ(user.userName, "");
  EXPECT_EQ(user.minutesLeft, 0);
  EXPECT_EQ(user.securityLevel, 0);
}

// The write goes to the name that was found. A second file in capitals would leave the BBS reading
// the old minutes from its own.
TEST_F(DropFileTest, DoorSysIsFoundInAnyCase) {
  dir.Write("door.sys", JoinLines(DoorSys()));
  Read("DOOR.SYS");
  EXPECT_EQ(user.userName, "Ada Lovelace");
  WriteBack(42);
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
  EXPECT_EQ(SplitDropFileLines(ReadBytes("door.sys"), 52).Line(19), "42");
}

// The file holds the caller's password, so a rewrite must not open it to other users. The last
// check shows that no copy stays behind in the directory.
TEST_F(DropFileTest, DoorSysWriteBackKeepsThePermissionsOfAFileWithAPassword) {
  namespace fs = std::filesystem;
  dir.Write("DOOR.SYS", JoinLines(DoorSys()));
  fs::permissions(dir / "DOOR.SYS", fs::perms::owner_read | fs::perms::owner_write);
  Read("DOOR.SYS");
  WriteBack(42);
  EXPECT_EQ(fs::status(dir / "DOOR.SYS").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(DropFileTest, MissingDoorSysShowsTheErrorAndEndsWith53At30) {
  try {
    Read("DOOR.SYS");
    // Reached if Read returns normally. FAIL records the failure and leaves the test, so the check
    // after the handler is not run then.
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.location(), 30);
  }
  // The message is shown once, before the error leaves Read.
  EXPECT_EQ(shown, std::vector<std::string>{"Error reading System File!!"});
}

}  // namespace
}  // namespace soe::test
