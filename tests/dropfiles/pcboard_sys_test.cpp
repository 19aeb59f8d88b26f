/*
 * Checks reading and writing back PCBOARD.SYS together with the two files it depends on.
 * PCBOARD.SYS gives the session fields and a record number, PCBOARD.DAT names the user file, and
 * that record of the user file gives the rest. The write-back touches both PCBOARD.SYS and the
 * user file, so the tests compare whole files to catch stray changes. Missing, short and
 * callerless files are covered at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/dropfiles/pcboard_fixture.h"

namespace soe::test {
namespace {

TEST_F(PcboardTest, PcboardSysFillsTheCallerRecord) {
  WritePcboardFiles();
  Read("PCBOARD.SYS");
  EXPECT_EQ(user.dropFileType, dropfile::kPcboardSys);
  EXPECT_TRUE(user.localDisplay);
  EXPECT_FALSE(user.printerOn);
  EXPECT_TRUE(user.pageBell);
  EXPECT_FALSE(user.callerAlarm);
  EXPECT_EQ(user.sysopFlagText, "X");  // PCBOARD.DAT line 78
  EXPECT_TRUE(user.errorCorrected);
  EXPECT_EQ(user.graphicsText, "Y");
  EXPECT_TRUE(user.colorOn);
  EXPECT_EQ(user.portSpeed, "38400");
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.userRecordNumber, 2);
  EXPECT_EQ(user.firstName, "ADA");
  EXPECT_EQ(user.password, "SECRET");
  EXPECT_EQ(user.logonMinute, 585);
  EXPECT_EQ(user.minutesUsed, 15);
  EXPECT_EQ(user.logonTime, "09:45");
  EXPECT_EQ(user.timeAllowed, 90);
  // The file counts in K: 2048 * 1024 = 2097152 bytes.
  EXPECT_EQ(user.downloadBytesAllowed, 2048 * 1024);
  EXPECT_EQ(user.currentConference, "1");
  EXPECT_EQ(user.languageExt, ".FRE");
  EXPECT_EQ(user.userName, "ADA LOVELACE");
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_EQ(user.comPort, 2);
  EXPECT_FALSE(user.localMode);
  // From the caller's user-file record.
  EXPECT_EQ(user.location, "London");
  EXPECT_EQ(user.dataPhone, "555-0101");
  EXPECT_EQ(user.homePhone, "555-0100");
  // This date is rearranged from "960315", while the scan and expiration dates stay in the file's
  // year-month-day form.
  EXPECT_EQ(user.lastDateOn, "03-15-96");
  EXPECT_EQ(user.expertMode, "N");
  EXPECT_EQ(user.protocol, "Z");
  EXPECT_EQ(user.lastScanDate, "960314");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.timesOn, 57);
  EXPECT_EQ(user.pageLength, 24);
  EXPECT_EQ(user.uploads, 5);
  EXPECT_EQ(user.downloads, 7);
  // The comment keeps its padding: 11 characters and 19 blanks fill the 30-byte field.
  EXPECT_EQ(user.userComment, "Nice caller" + std::string(19, ' '));
  EXPECT_EQ(user.elapsedMinutes, 33);
  EXPECT_EQ(user.expirationDate, "991231");
}

TEST_F(PcboardTest, PcboardSysRoundTripChangesOnlyWhatTheDoorSets) {
  WritePcboardFiles();
  Read("PCBOARD.SYS");
  WriteBack(42);
  std::vector<uint8_t> expected = pcboardSys;
  SetInt16(expected, 109, 42);
  // The sample has a blank here; the X derived from PCBOARD.DAT is written into it.
  SetText(expected, 8, "X");
  EXPECT_EQ(ReadBytes("PCBOARD.SYS"), expected);
  EXPECT_EQ(ReadBytes("USERS"), UserFileWith(caller));
}

// The BBS's nodes share the user file and hold it open: the caller's record
// goes into that same file, and what another node wrote to other records
// since the door read it stays.
TEST_F(PcboardTest, TheUserFileRecordIsWrittenInPlace) {
  WritePcboardFiles();
  const std::vector<uint8_t> third(400, 't');
  {
    std::vector<uint8_t> file = UserFileWith(caller);
    file.insert(file.end(), third.begin(), third.end());
    dir.WriteBytes("USERS", file);
  }
  Read("PCBOARD.SYS");
  const std::filesystem::path users = dir / "USERS";
  // Opened before the write-back on purpose. If the door replaced the file by a new one, this
  // descriptor would still show the old content and the comparison through it would fail.
  const int held = ::open(users.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::vector<uint8_t> changedByNode(400, 'N');
  // Records 1 and 3 change after the door has read the file. A write-back of the whole file from
  // memory would undo both.
  ASSERT_EQ(::pwrite(held, changedByNode.data(), 400, 0), 400);
  ASSERT_EQ(::pwrite(held, changedByNode.data(), 400, 800), 400);
  user.location = "Paris";
  WriteBack(42);
  std::vector<uint8_t> seen(1200);
  ASSERT_EQ(::pread(held, seen.data(), seen.size(), 0), 1200);
  ::close(held);
  std::vector<uint8_t> expectedCaller = caller;
  SetField(expectedCaller, 25, 24, "Paris");
  std::vector<uint8_t> expected = changedByNode;
  expected.insert(expected.end(), expectedCaller.begin(), expectedCaller.end());
  expected.insert(expected.end(), changedByNode.begin(), changedByNode.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ReadBytes("USERS"), expected);
}

TEST_F(PcboardTest, PcboardSysBinaryFieldsAreClampedAtWriteBack) {
  // Has to come before WritePcboardFiles, which copies the member to disk.
  SetField(caller, 87, 6, "");  // a blank date stays blank
  WritePcboardFiles();
  Read("PCBOARD.SYS");
  user.securityLevel = -1;
  user.pageLength = 300;
  user.timesOn = 32767;
  user.uploads = 70000;
  user.localDisplay = false;
  user.minutesUsed = 20;
  WriteBack(40000);
  const std::vector<uint8_t> userFile = ReadBytes("USERS");
  const std::vector<uint8_t> back(userFile.begin() + 400, userFile.end());
  EXPECT_EQ(back[107], 0);
  EXPECT_EQ(back[110], 255);
  // Bytes 111 and 112 hold the uploads, low byte first: 70000 is held to 32767, as are the 40000
  // minutes left. One-byte fields are held to 0 and 255.
  EXPECT_EQ(back[111] | back[112] << 8, 32767);
  EXPECT_EQ(std::string(back.begin() + 87, back.begin() + 93), "      ");
  const std::vector<uint8_t> sys = ReadBytes("PCBOARD.SYS");
  EXPECT_EQ(std::string(sys.begin(), sys.begin() + 2), " 0");
  EXPECT_EQ(sys[109] | sys[110] << 8, 32767);
  EXPECT_EQ(sys[54], 20);
}

// No PCBOARD.DAT lies in the node directory, so PCBDAT must have led to the file. PCBOARD.SYS and
// the user file are both asked for in a case other than the one on disk.
TEST_F(PcboardTest, PcboardDatNamedByTheEnvironmentAndFoundInAnyCase) {
  dir.WriteBytes("pcboard.sys", pcboardSys);
  dir.Write("conf/PCB.DAT", PcboardDat((dir / "users").string(), "0"));
  WriteUserFile("USERS");
  environment.Set("PCBDAT", (dir / "conf/PCB.DAT").string());
  Read("PCBOARD.SYS");
  EXPECT_EQ(user.sysopFlagText, "");
  EXPECT_EQ(user.location, "London");
}

TEST_F(PcboardTest, PcboardSysErrors) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    int number;
  };
  // A missing file gives 53. Record 2 starts at byte 400, so a 400-byte user file gives 63, while
  // 500 bytes hold only part of the record and give 62. PCBOARD.SYS itself must have all 128
  // bytes.
  const std::vector<Case> cases = {
      {"no PCBOARD.SYS", [&] { std::filesystem::remove(dir / "PCBOARD.SYS"); }, 53},
      {"no PCBOARD.DAT", [&] { std::filesystem::remove(dir / "PCBOARD.DAT"); }, 53},
      {"no user file", [&] { std::filesystem::remove(dir / "USERS"); }, 53},
      {"record past the end", [&] { dir.WriteBytes("USERS", otherUser); }, 63},
      {"record cut short",
       [&] { dir.WriteBytes("USERS", UserFileWith(std::vector<uint8_t>(100, ' '))); }, 62},
      {"PCBOARD.SYS cut short",
       [&] {
         dir.WriteBytes("PCBOARD.SYS",
                        std::vector<uint8_t>(pcboardSys.begin(), pcboardSys.begin() + 127));
       },
       62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back what the previous case broke, so each case has a single fault.
    WritePcboardFiles();
    c.breakIt();
    user = {};
    Configure("PCBOARD.SYS");
    ExpectError(c.number, 50);
  }
}

TEST_F(PcboardTest, PcboardSysWithNoCallerEndsSilently) {
  // A blank connect speed means nobody is on line: the program ends with status 1 and no message,
  // rather than a run-time error.
  SetField(pcboardSys, 18, 5, "");
  WritePcboardFiles();
  Configure("PCBOARD.SYS");
  try {
    ReadDropFile(user, config, context);
    FAIL() << "did not end";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace soe::test
