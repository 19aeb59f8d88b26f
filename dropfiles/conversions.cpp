/*
 * Turns raw drop-file text into trimmed slices, numbers and minutes of the day. LeadingValue does
 * the parsing for the ToInt16 and ToInt32 helpers in the header, which round and clamp its result,
 * and MinuteOfDay builds on it as well. The functions keep no state, and those that give text
 * return new strings, so a result stays valid after its source is gone.
 */
#include "dropfiles/conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/ascii.h"

namespace soe {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string TrimLeft(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string Upper(std::string_view text) { return AsciiUpper(text); }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Mid(std::string_view text, long long start, long long length) {
  if (start < 1 || length <= 0) return {};
  const auto from = static_cast<unsigned long long>(start - 1);
  // Checked first because substr throws when its start lies past the end. Mid("12/25/97", 4, 2)
  // starts at offset 3 and gives "25".
  if (from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<size_t>(length)));
}

std::string Left(std::string_view text, long long count) { return Mid(text, 1, count); }

std::string Right(std::string_view text, long long count) {
  if (count <= 0) return {};
  const auto size = static_cast<long long>(text.size());
  return std::string(text.substr(static_cast<size_t>(std::max(0LL, size - count))));
}

std::string After(std::string_view text, size_t count) {
  return count < text.size() ? std::string(text.substr(count)) : std::string();
}

std::string BeforeFirstBlank(std::string_view text) {
  // Without a space, find returns npos and substr takes the whole text; a tab does not end it.
  return std::string(text.substr(0, text.find(' ')));
}

double LeadingValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // The sign is stepped over here because from_chars accepts no plus sign; a minus is applied at
  // the end.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t start = i;
  bool point = false;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  double value = 0;
  const auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // A run of digits beyond the range of a double: clamped in any field.
    value = std::numeric_limits<double>::max();
  }
  return negative ? -value : value;
}

bool YFlag(std::string_view text) { return text == "Y"; }

int16_t MinuteOfDay(std::string_view text) {
  // "14:05" gives 14 * 60 + 5 = 845; in "9:05" the first two characters are "9:", read as 9, so
  // the result is 545.
  const double minutes = LeadingValue(Left(text, 2)) * 60 + LeadingValue(Right(text, 2));
  return ClampTo<int16_t>(RoundHalfEven(minutes));
}

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace soe
