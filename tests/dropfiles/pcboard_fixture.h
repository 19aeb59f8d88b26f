/*
 * Builds binary PCBoard records byte by byte and lays them out in the scratch directory for the
 * tests that read them. PcboardTest keeps the records as members and writes them only when asked,
 * so a test that wants other content changes the member before calling WritePcboardFiles. The same
 * members then serve as the expected bytes after a write-back.
 */
#pragma once
// The PCBoard family's files built from their layouts: PCBOARD.SYS, a
// PCBOARD.DAT naming the user file, and a user file of 400-byte records.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/dropfiles/drop_file_fixture.h"

namespace soe::test {

// A record whose bytes outside the fields are a pattern, so a test sees
// any byte the door should have left alone.
inline std::vector<uint8_t> PatternRecord(size_t size) {
  // The values run from 0x80 to 0xE0, outside ASCII, so they can't be mistaken for field text or
  // padding.
  std::vector<uint8_t> record(size);
  for (size_t i = 0; i < size; ++i) record[i] = static_cast<uint8_t>(0x80 + i % 97);
  return record;
}

// Text padded with blanks to the field's length.
inline void SetField(std::vector<uint8_t>& record, size_t offset, size_t length,
                     const std::string& text) {
  // Longer text is cut and shorter text is filled: "9600" in five bytes becomes "9600 ".
  SetText(record, offset, (text + std::string(length, ' ')).substr(0, length));
}

inline std::vector<uint8_t> PcboardSysRecord() {
  std::vector<uint8_t> r = PatternRecord(128);
  // Four flags of two characters each: "-1" is on and " 0" is off.
  SetText(r, 0, "-1 0-1 0");
  SetField(r, 8, 1, "");
  SetText(r, 9, "-1");
  SetText(r, 11, "YN");
  SetField(r, 13, 5, "38400");
  SetField(r, 18, 5, "9600");
  SetInt16(r, 23, 2);
  SetField(r, 25, 15, "ADA");
  SetField(r, 40, 12, "SECRET");
  SetInt16(r, 52, 585);
  SetInt16(r, 54, 15);
  SetText(r, 56, "09:45");
  SetInt16(r, 61, 90);
  SetInt16(r, 63, 2048);
  SetText(r, 65, "1");
  SetText(r, 80, ".FRE");
  SetField(r, 84, 25, "ADA LOVELACE");
  SetInt16(r, 109, 60);
  r[111] = 3;
  SetText(r, 125, "2");
  return r;
}

inline std::vector<uint8_t> PcboardUserRecord() {
  std::vector<uint8_t> r = PatternRecord(400);
  SetField(r, 25, 24, "London");
  SetField(r, 61, 13, "555-0101");
  SetField(r, 74, 13, "555-0100");
  SetText(r, 87, "960315");
  SetText(r, 98, "NZ");
  SetText(r, 101, "960314");
  r[107] = 110;
  SetInt16(r, 108, 57);
  r[110] = 24;
  SetInt16(r, 111, 5);
  SetInt16(r, 113, 7);
  SetField(r, 123, 30, "Nice caller");
  SetInt16(r, 183, 33);
  SetText(r, 185, "991231");
  return r;
}

class PcboardTest : public DropFileTest {
 protected:
  std::vector<uint8_t> pcboardSys = PcboardSysRecord();
  // Fills record 1, so the caller is record 2, at offset 400, as bytes 23 and 24 of PCBOARD.SYS
  // say.
  std::vector<uint8_t> otherUser = std::vector<uint8_t>(400, 'o');
  std::vector<uint8_t> caller = PcboardUserRecord();

  std::string PcboardDat(const std::string& userFile, const std::string& line78 = "-1") const {
    std::vector<std::string> lines(119, "ignored");
    lines[28] = "  " + userFile + "  ";
    lines[77] = line78;
    return JoinLines(lines);
  }

  void WriteUserFile(const std::string& name = "USERS") const {
    std::vector<uint8_t> file = otherUser;
    file.insert(file.end(), caller.begin(), caller.end());
    dir.WriteBytes(name, file);
  }

  void WritePcboardFiles() const {
    dir.WriteBytes("PCBOARD.SYS", pcboardSys);
    dir.Write("PCBOARD.DAT", PcboardDat((dir / "USERS").string()));
    WriteUserFile();
  }

  std::vector<uint8_t> UserFileWith(const std::vector<uint8_t>& record) const {
    std::vector<uint8_t> file = otherUser;
    file.insert(file.end(), record.begin(), record.end());
    return file;
  }

  // Call Configure first: this reads whatever path the configuration holds.
  void ExpectError(int number, int location) {
    try {
      ReadDropFile(user, config, context);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.location(), location);
    }
  }
};

}  // namespace soe::test
