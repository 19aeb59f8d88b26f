/*
 * Checks USERS.SYS, whose caller record is put together from three files: PCBOARD.SYS for the
 * session, the user file for the dates, and USERS.SYS for the caller. A write-back rewrites a
 * record in each of them. The tests also cover the alias that newer versions add, files shorter
 * than their version's record, and a missing or short PCBOARD.SYS, which ends the program instead
 * of raising a run-time error.
 */
#include <gtest/gtest.h>

#include "tests/dropfiles/pcboard_fixture.h"

namespace soe::test {
namespace {

std::vector<uint8_t> UsersSysRecord(int version, const std::string& aliasFlag) {
  // From version 1500 the record has 27 more bytes: an alias flag at 258 and a 26-byte alias.
  std::vector<uint8_t> r = PatternRecord(version >= 1500 ? 285 : 258);
  SetInt16(r, 0, version);
  r[39] = 0;
  // Zero bytes follow the name and the password, and the reader must leave them out. They are
  // built with a count because a plain literal would end at its first zero.
  SetField(r, 40, 26, std::string("ADA LOVELACE") + std::string(4, '\0'));
  SetField(r, 66, 25, "London");
  SetField(r, 91, 13, std::string("SECRET") + std::string(7, '\0'));
  SetField(r, 104, 14, "555-0101");
  SetField(r, 118, 14, "555-0100");
  SetField(r, 134, 6, "");
  r[140] = 1;
  SetText(r, 141, "Z");
  SetInt16(r, 145, 110);
  SetInt16(r, 147, 57);
  r[149] = 24;
  SetInt16(r, 150, 5);
  SetInt16(r, 152, 7);
  SetInt32(r, 154, 123456);
  SetField(r, 158, 31, "Nice caller");
  SetInt16(r, 220, 33);
  SetInt16(r, 222, 0);
  SetInt32(r, 250, 99);
  SetInt32(r, 254, 12);
  if (version >= 1500) {
    SetText(r, 258, aliasFlag);
    SetField(r, 259, 26, "Countess");
  }
  return r;
}

class UsersSysTest : public PcboardTest {
 protected:
  // PcboardUserRecord has "N" at byte 98, while byte 140 of USERS.SYS makes the expert mode "Y".
  // Left alone, the write-back would change the user file and the comparison with `caller` would
  // fail.
  UsersSysTest() {
    // The user file agrees with USERS.SYS, so its write-back changes nothing.
    SetText(caller, 98, "Y");
  }
  std::vector<uint8_t> usersSys = UsersSysRecord(1500, "1");

  void WriteUsersFiles() const {
    WritePcboardFiles();
    dir.WriteBytes("USERS.SYS", usersSys);
  }
};

TEST_F(UsersSysTest, UsersSysFillsTheCallerRecord) {
  WriteUsersFiles();
  Read("USERS.SYS");
  EXPECT_EQ(user.dropFileType, dropfile::kUsersSys);
  // From the PCBOARD.SYS beside it.
  EXPECT_EQ(user.connectSpeed, "9600");
  EXPECT_EQ(user.minutesLeft, 60);
  EXPECT_EQ(user.nodeNumber, 3);
  EXPECT_EQ(user.sysopFlagText, "X");
  EXPECT_EQ(user.minutesUsed, 0);  // not taken from it here
  EXPECT_EQ(user.languageExt, "");
  // From the user file: the dates only.
  EXPECT_EQ(user.lastDateOn, "03-15-96");
  EXPECT_EQ(user.lastScanDate, "960314");
  EXPECT_EQ(user.expirationDate, "991231");
  EXPECT_EQ(user.elapsedMinutes, 33);
  // From USERS.SYS.
  EXPECT_EQ(user.userName, "ADA LOVELACE");
  EXPECT_EQ(user.location, "London");
  EXPECT_EQ(user.password, "SECRET");
  EXPECT_EQ(user.dataPhone, "555-0101");
  EXPECT_EQ(user.expertMode, "Y");
  EXPECT_EQ(user.protocol, "Z");
  EXPECT_EQ(user.securityLevel, 110);
  EXPECT_EQ(user.timesOn, 57);
  EXPECT_EQ(user.pageLength, 24);
  // Trimmed here, whereas a plain PCBOARD.SYS read keeps the padding.
  EXPECT_EQ(user.userComment, "Nice caller");
  EXPECT_EQ(user.messagesLeft, 12);
  EXPECT_EQ(user.aliasName, "Countess");
}

TEST_F(UsersSysTest, UsersSysRoundTripRewritesThreeRecords) {
  WriteUsersFiles();
  Read("USERS.SYS");
  WriteBack(42, -5);
  std::vector<uint8_t> sys = pcboardSys;
  SetInt16(sys, 109, 42);
  SetText(sys, 8, "X");
  // The minutes used were not read from PCBOARD.SYS, so the record's 0 replaces the 15 there.
  SetInt16(sys, 54, 0);
  EXPECT_EQ(ReadBytes("PCBOARD.SYS"), sys);
  EXPECT_EQ(ReadBytes("USERS"), UserFileWith(caller));
  std::vector<uint8_t> expected = usersSys;
  expected[39] = 1;
  // The test clock's time, with a blank to fill the six bytes.
  SetText(expected, 134, "10:30 ");
  // The second argument of WriteBack is added to the elapsed minutes: 33 - 5 = 28.
  SetInt16(expected, 220, 33 - 5);
  // Derived from the user file's "991231", since this field was 0. Days count from 1 January 1900
  // as day 1: 100 * 365 + 24 leap days = 36524.
  SetInt16(expected, 222, 36524);  // 31 December 1999
  SetInt32(expected, 250, 0);
  SetInt32(expected, 254, 0);
  EXPECT_EQ(ReadBytes("USERS.SYS"), expected);
}

TEST_F(UsersSysTest, AliasByVersion) {
  struct Case {
    int version;
    const char* flag;
    const char* alias;
    size_t size;
  };
  // The flag decides whether an alias is read, the version whether there is room for one. A new
  // alias is stored even where the flag was "0"; the 258-byte record must not grow to take it.
  for (const Case& c : std::vector<Case>{
           {1500, "0", "", 285}, {1500, "1", "Countess", 285}, {1499, "1", "", 258}}) {
    SCOPED_TRACE(c.version);
    usersSys = UsersSysRecord(c.version, c.flag);
    WriteUsersFiles();
    user = {};
    Read("USERS.SYS");
    EXPECT_EQ(user.aliasName, c.alias);
    user.aliasName = "New Alias";
    WriteBack(42);
    const std::vector<uint8_t> back = ReadBytes("USERS.SYS");
    ASSERT_EQ(back.size(), c.size);
    if (c.size == 285) {
      EXPECT_EQ(std::string(back.begin() + 259, back.begin() + 268), "New Alias");
    }
  }
}

TEST_F(UsersSysTest, UsersSysErrorsWriteNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    int number;
  };
  for (const Case& c : std::vector<Case>{{"empty", {}, 63}}) {
    SCOPED_TRACE(c.what);
    WriteUsersFiles();
    dir.WriteBytes("USERS.SYS", c.content);
    user = {};
    Configure("USERS.SYS");
    ExpectError(c.number, 60);
  }
  std::filesystem::remove(dir / "USERS.SYS");
  user = {};
  // The configuration still points at USERS.SYS from the loop above.
  ExpectError(53, 60);
  EXPECT_EQ(ReadBytes("PCBOARD.SYS"), pcboardSys);
}

// Real USERS.SYS files are often shorter than their version's record (the
// size follows the number of conferences): what is there is read, the
// bytes past the end are empty, and the write-back keeps the file's size.
TEST_F(UsersSysTest, UsersSysShorterThanItsRecordReadsWhatIsThere) {
  struct Case {
    size_t size;
    const char* alias;
    int32_t messagesLeft;
  };
  // With 268 bytes the alias field has 9 left, enough for "Countess". With 258 the alias is gone
  // but bytes 254 to 257, the messages left, are whole. With 240 both are missing.
  for (const Case& c : std::vector<Case>{{268, "Countess", 12}, {258, "", 12}, {240, "", 0}}) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> whole = UsersSysRecord(1500, "1");
    usersSys.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    WriteUsersFiles();
    user = {};
    Read("USERS.SYS");
    EXPECT_EQ(user.userName, "ADA LOVELACE");
    EXPECT_EQ(user.securityLevel, 110);
    EXPECT_EQ(user.aliasName, c.alias);
    EXPECT_EQ(user.messagesLeft, c.messagesLeft);
    WriteBack(42);
    std::vector<uint8_t> expected = whole;
    expected[39] = 1;
    SetText(expected, 134, "10:30 ");
    SetInt16(expected, 222, 36524);
    SetInt32(expected, 250, 0);
    SetInt32(expected, 254, 0);
    // Cut only after the changes, because offsets 250 and 254 lie beyond a 240-byte vector.
    expected.resize(c.size);
    EXPECT_EQ(ReadBytes("USERS.SYS"), expected);
  }
}

TEST_F(UsersSysTest, UsersSysWithoutItsPcboardSysEnds) {
  // The empty vector stands for an absent file; 100 bytes are fewer than the 128 the record needs.
  // Both end the same way, with one message.
  for (const auto& content : {std::vector<uint8_t>{}, std::vector<uint8_t>(100, ' ')}) {
    WriteUsersFiles();
    if (content.empty()) {
      std::filesystem::remove(dir / "PCBOARD.SYS");
    } else {
      dir.WriteBytes("PCBOARD.SYS", content);
    }
    shown.clear();
    user = {};
    Configure("USERS.SYS");
    EXPECT_THROW(ReadDropFile(user, config, context), ProgramExit);
    EXPECT_EQ(shown, std::vector<std::string>{"Error reading PCBOARD.SYS"});
  }
}

}  // namespace
}  // namespace soe::test
