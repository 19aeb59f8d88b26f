/*
 * Drives the drop file calls across formats and checks what they share: the choice of type from
 * the path, the refusal of unknown names and types, the clean-up after a reader has filled the
 * record, and the location carried by a read error. Most cases write a file into the scratch
 * directory, point the configuration at it, read it and compare the caller record. Since that
 * record lives in the fixture, a test that reads more than once resets it in between. The last
 * test skips the disk and hands random bytes to the parsers.
 */
#include "dropfiles/drop_file.h"

#include <gtest/gtest.h>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {
namespace {

// The name is matched at the end of the path, so XDOOR.SYS counts as DOOR.SYS. DORINFO is looked
// for in the last 12 characters, the length of DORINFO1.DEF; for /BBS/DORINFO/NODE1.DEF these are
// "FO/NODE1.DEF", which gives no match.
TEST(DropFileChoice, ByTheEndOfTheUpperCasedPath) {
  struct Case {
    const char* path;
    int type;
  };
  for (const Case& c : std::vector<Case>{
           {"/BBS/NODE1/PCBOARD.SYS", dropfile::kPcboardSys},
           {"/BBS/NODE1/USERS.SYS", dropfile::kUsersSys},
           {"/BBS/NODE1/DOOR.SYS", dropfile::kDoorSys},
           {"/BBS/NODE1/XDOOR.SYS", dropfile::kDoorSys},
           {"/BBS/NODE1/DOOR32.SYS", dropfile::kDoor32Sys},
           {"/BBS/NODE1/CALLINFO.BBS", dropfile::kCallinfoBbs},
           {"/BBS/NODE1/DORINFO1.DEF", dropfile::kDorinfoDef},
           {"/BBS/NODE1/DORINFOA.DEF", dropfile::kDorinfoDef},
           {"/BBS/DORINFO/NODE1.DEF", dropfile::kNone},  // not in the last 12 characters
           {"/BBS/NODE1/SFDOORS.DAT", dropfile::kSfdoorsDat},
           {"/BBS/NODE1/USERINFO.DAT", dropfile::kUserinfoDat},
           {"/BBS/NODE1/GTUSER.BBS", dropfile::kGtuserBbs},
           {"/BBS/NODE1/TRIBBS.SYS", dropfile::kTribbsSys},
           {"/BBS/NODE1/door.sys", dropfile::kNone},  // the choice sees the upper-cased path
           {"", dropfile::kNone},
           {"/BBS/NODE1/CHAIN.TXT", dropfile::kNone}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropFileTypeForPath(c.path), c.type);
  }
}

TEST_F(DropFileTest, AnUnknownNameReadsNothing) {
  dir.Write("CHAIN.TXT", "x\n");
  Configure("CHAIN.TXT");
  EXPECT_THROW(ReadDropFile(user, config, context), UnknownDropFile);
  EXPECT_EQ(user.dropFileType, dropfile::kNone);
}

// Configure only sets paths, so a DOOR.SYS in the directory could come from the write-back alone.
// A record that was never read throws; type 5 is accepted but must leave no file either.
TEST_F(DropFileTest, AnUnknownTypeAtWriteBackWritesNothing) {
  Configure("DOOR.SYS");
  EXPECT_THROW(WriteBack(10), UnknownDropFileType);
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
  user.dropFileType = 5;
  EXPECT_NO_THROW(WriteBack(10));
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
}

TEST_F(DropFileTest, TheRecordIsNormalisedAfterTheReader) {
  // TRIBBS.SYS sets firstName only with a blank; one word leaves it empty.
  dir.Write("TRIBBS.SYS", JoinLines({"1", "Ada", "", "", "", "", "", "", "", "", "", "1", "9600"}));
  Read("TRIBBS.SYS");
  EXPECT_EQ(user.firstName, "");
  // SFDOORS.DAT gives no first name on a short file: taken from the name.
  user = {};
  dir.Write("SFDOORS.DAT", JoinLines({"1", "Ada Lovelace", "", "", "LOCAL"}));
  Read("SFDOORS.DAT");
  EXPECT_EQ(user.firstName, "Ada");
  EXPECT_TRUE(user.localMode);
  // localMode follows the speed, whatever the reader set.
  user = {};
  // Port COM0 makes the call local, so the 2400 on the next line is replaced by LOCAL.
  dir.Write("DOOR.SYS", JoinLines({"COM0:", "2400"}));
  Read("DOOR.SYS");
  EXPECT_EQ(user.connectSpeed, "LOCAL");
  EXPECT_TRUE(user.localMode);
}

// None of the files exists when it is read, which gives error 53 for each; only the location tells
// the formats apart. The message must have been shown exactly once, hence the clearing of `shown`
// in each round.
TEST_F(DropFileTest, AReadFailureOfEachTextFormatHasItsLocation) {
  struct Case {
    const char* name;
    int location;
  };
  for (const Case& c : std::vector<Case>{{"CALLINFO.BBS", 20},
                                         {"DOOR.SYS", 30},
                                         {"DORINFO1.DEF", 40},
                                         {"GTUSER.BBS", 45},
                                         {"PCBOARD.SYS", 50},
                                         {"DOOR32.SYS", 70},
                                         {"TRIBBS.SYS", 73},
                                         {"SFDOORS.DAT", 120}}) {
    SCOPED_TRACE(c.name);
    shown.clear();
    try {
      Read(c.name);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), 53);
      EXPECT_EQ(e.location(), c.location);
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Error reading System File!!"});
  }
  // The USERINFO.DAT reader needs a DOOR.SYS first. With one present the failure is its own, at
  // 75; without it the error would carry DOOR.SYS's location, 30.
  dir.Write("DOOR.SYS", "COM1:\n");
  try {
    Read("USERINFO.DAT");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.location(), 75);
  }
}

// What a fuzzer will do: every reader on bytes it was never meant to see.
TEST(DropFileBytes, AnyBytesGiveARecordAndNoCrash) {
  const WallTime now{2026, 3, 14, 23, 59, 0, 0};
  // A fixed seed makes each run use the same bytes, so a failure can be repeated.
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  const std::vector<int> types = {
      dropfile::kPcboardSys, dropfile::kUsersSys,   dropfile::kDoorSys,     dropfile::kCallinfoBbs,
      dropfile::kDorinfoDef, dropfile::kSfdoorsDat, dropfile::kUserinfoDat, dropfile::kGtuserBbs,
      dropfile::kTribbsSys,  dropfile::kDoor32Sys};
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(next() % 600);
    for (uint8_t& b : bytes) {
      // The low bits of this kind of generator repeat after short periods, so the high half is
      // used. The index r / 4 % 24 reaches 23, which is the literal's closing zero byte and still
      // inside the array.
      const uint32_t r = next() >> 16;
      // Mostly digits, blanks and line ends, where the parsers branch.
      b = static_cast<uint8_t>(r % 4 == 0 ? "0123456789 \n\r,;:-.LOCAL"[r / 4 % 24] : r & 0xFF);
    }
    // One buffer goes to all ten parsers, each with a fresh record. GTUSER.BBS must not give
    // negative minutes; the others need only stay within 16 bits.
    for (int type : types) {
      DoorUser user;
      NodeConfig config;
      ParseDropFileBytes(type, bytes, "DORINFOZ.DEF", now, config, user);
      EXPECT_GE(user.minutesLeft, type == dropfile::kGtuserBbs ? 0 : -32768);
    }
  }
}

}  // namespace
}  // namespace soe::test
