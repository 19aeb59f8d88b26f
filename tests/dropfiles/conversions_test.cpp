/*
 * Checks the helpers beneath the drop file readers and writers: number parsing and printing, text
 * slices, splitting and joining lines, binary record fields and day numbers. The tests call the
 * functions directly and need no files. Edge values make up much of the input, since drop files
 * come from other programs and a bad field has to give a usable value.
 */
#include "dropfiles/conversions.h"

#include <gtest/gtest.h>

#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/number_forms.h"
#include "dropfiles/text_drop_file.h"
#include "dropfiles/users_sys_writer.h"
#include "tests/dropfiles/drop_file_fixture.h"

namespace soe {
namespace {

// One text with its value in both widths; overflows16 tells whether the rounded number lies
// outside int16.
struct NumberCase {
  const char* text;
  int16_t int16;
  int32_t int32;
  bool overflows16;
};

TEST(DropFileNumbers, RoundHalfToEvenAndClampToTheField) {
  const std::vector<NumberCase> cases = {
      {"12", 12, 12, false},
      {"  12", 12, 12, false},
      {"12abc", 12, 12, false},
      {"", 0, 0, false},
      {"abc", 0, 0, false},
      {"2.5", 2, 2, false},
      {"3.5", 4, 4, false},
      {"-2.5", -2, -2, false},
      {"2.51", 3, 3, false},
      {"1.5.7", 2, 2, false},
      {"+7", 7, 7, false},
      {"-", 0, 0, false},
      {".5", 0, 0, false},
      {"32767", 32767, 32767, false},
      {"32767.5", 32767, 32768, true},
      {"40000", 32767, 40000, true},
      {"-40000", -32768, -40000, true},
      {"3000000000", 32767, 2147483647, true},
      {"-3000000000", -32768, -2147483647 - 1, true},
      {"99999999999999999999999999999", 32767, 2147483647, true},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToInt16(c.text), c.int16);
    EXPECT_EQ(ToInt32(c.text), c.int32);
    EXPECT_EQ(NumberOverflows<int16_t>(c.text), c.overflows16);
  }
}

// 40000 was clamped to 32767 on reading. If the field still holds 32767 the door has not changed
// it, and the old text goes back.
TEST(DropFileNumbers, HeldNumberGivesBackTextThatDidNotFit) {
  EXPECT_EQ(HeldNumber<int16_t>("40000", 32767), "40000");
  // Changed by the door: the new value is written.
  EXPECT_EQ(HeldNumber<int16_t>("40000", 12), "12");
  // Numbers that fit are written in number form.
  EXPECT_EQ(HeldNumber<int16_t>(" 012 ", 12), "12");
  EXPECT_EQ(HeldNumber<int16_t>("", 0), "0");
  // A blank takes the place of the sign on a number that is not negative; Number leaves it out.
  EXPECT_EQ(SignedNumber(45), " 45");
  EXPECT_EQ(SignedNumber(-3), "-3");
  EXPECT_EQ(Number(-3), "-3");
}

TEST(DropFileConversions, FlagsTimesAndSlices) {
  EXPECT_TRUE(YFlag("Y"));
  EXPECT_FALSE(YFlag("y"));
  EXPECT_FALSE(YFlag("YES"));
  EXPECT_EQ(MinuteOfDay("09:35"), 575);
  EXPECT_EQ(MinuteOfDay("23:59"), 1439);
  EXPECT_EQ(MinuteOfDay(""), 0);
  EXPECT_EQ(MinuteOfDay("7"), 427);  // a one-character text is both halves
  // Mid counts from 1, so a start of 0, a start past the end or a negative length gives an empty
  // text.
  EXPECT_EQ(Mid("abc", 0, 2), "");
  EXPECT_EQ(Mid("abc", 3, 9), "c");
  EXPECT_EQ(Mid("abc", 4, 1), "");
  EXPECT_EQ(Mid("abc", 2, -1), "");
  EXPECT_EQ(Right("abc", 5), "abc");
  EXPECT_EQ(After("COM", 3), "");
  EXPECT_EQ(Trim(" \t x y \t"), "x y");
}

// The last line counts even without a line end, lines past the limit are dropped, and Line() gives
// an empty text outside the range. Input with no lines at all reports CR LF.
TEST(TextDropFileLines, EndAtLfWithAnOptionalCr) {
  const auto lf = SplitDropFileLines(test::Bytes("a\nb\n"), 10);
  EXPECT_EQ(lf.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(lf.crlf);
  const auto mixed = SplitDropFileLines(test::Bytes("a\r\nb\nc"), 10);
  EXPECT_EQ(mixed.lines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(mixed.crlf);
  const auto limited = SplitDropFileLines(test::Bytes("a\nb\nc\n"), 2);
  EXPECT_EQ(limited.Count(), 2u);
  EXPECT_EQ(limited.Line(3), "");
  EXPECT_EQ(limited.Line(0), "");
  EXPECT_TRUE(SplitDropFileLines({}, 5).crlf);
  const auto blank = SplitDropFileLines(test::Bytes("\n\r\nx\n"), 10);
  EXPECT_EQ(blank.lines, (std::vector<std::string>{"", "", "x"}));
  EXPECT_EQ(JoinDropFileLines({"a", ""}, true), test::Bytes("a\r\n\r\n"));
  EXPECT_EQ(JoinDropFileLines({"a", ""}, false), test::Bytes("a\n\n"));
}

TEST(BinaryRecordFields, ClampInsteadOfWrapping) {
  // Filled with 0xEE, so that a byte left unwritten does not pass for a zero.
  std::vector<uint8_t> record(8, 0xEE);
  PutByte(record, 0, -1);
  PutByte(record, 1, 300);
  PutInt16(record, 2, 40000);
  PutInt16(record, 4, -40000);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[1], 255);
  EXPECT_EQ(GetInt16(record, 2), 32767);
  EXPECT_EQ(GetInt16(record, 4), -32768);
  // Four bytes at offset 6 of an 8-byte record: two fit, so "AB" is stored.
  PutText(record, 6, 4, "ABCDEF");  // never past the record
  EXPECT_EQ(record.size(), 8u);
  EXPECT_EQ(GetText(record, 6, 4), "AB");
  // One byte is left at offset 7. It is the low byte, and those past the end count as zero.
  EXPECT_EQ(GetInt32(record, 7), 'B');
}

// Day 1 is 1 January 1900, itself no leap year. Up to 1 January 1992 there are 92 * 365 + 22 =
// 33602 days, so that day is 33603, and 1 March, 60 days later, is 33663. A blank date gives 0.
TEST(PcboardDayNumbers, CountFromTheFirstOfJanuary1900) {
  EXPECT_EQ(PcboardDayNumber("000101"), 1);
  EXPECT_EQ(PcboardDayNumber("920301"), 33663);
  EXPECT_EQ(PcboardDayNumber("920229"), 33662);
  EXPECT_EQ(PcboardDayNumber("      "), 0);
}

}  // namespace
}  // namespace soe
