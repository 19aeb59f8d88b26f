#pragma once
// The conversions every drop-file reader shares: how a line or a field of a
// BBS's file becomes text, a number, a flag or a minute of the day. None of
// them throws: a short or empty text yields empty text or 0, and a number
// too large for its field is clamped to the field's range (the writers give
// back the text as read, see number_forms.h).

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/rounding.h"

namespace soe {

// Blanks (spaces and tabs) removed at both ends, or at one.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Upper(std::string_view text);
bool Contains(std::string_view text, std::string_view part);

// Slices counted from 1 that never read outside the text.
std::string Mid(std::string_view text, long long start, long long length);
std::string Left(std::string_view text, long long count);
std::string Right(std::string_view text, long long count);
// The text after its first `count` characters.
std::string After(std::string_view text, size_t count);
// The text before the first blank, or all of it when it has none.
std::string BeforeFirstBlank(std::string_view text);

// The number at the start of `text`: leading blanks skipped, an optional
// sign, digits and one decimal point; the first other character ends it,
// and no digits at all give 0.
double LeadingValue(std::string_view text);

template <typename T>
T ClampTo(long long value) {
  if (value < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  if (value > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

// The drop-file numbers: rounded, then clamped to the field's width.
template <typename T>
T NumberFromText(std::string_view text) {
  return ClampTo<T>(RoundHalfEven(LeadingValue(text)));
}
inline int16_t ToInt16(std::string_view text) { return NumberFromText<int16_t>(text); }
inline int32_t ToInt32(std::string_view text) { return NumberFromText<int32_t>(text); }

// True when the rounded number of `text` is outside T: its use is clamped
// and its text is written back as it was read.
template <typename T>
bool NumberOverflows(std::string_view text) {
  const long long rounded = RoundHalfEven(LeadingValue(text));
  return rounded < std::numeric_limits<T>::min() || rounded > std::numeric_limits<T>::max();
}

// True when the text is exactly "Y" (upper case only).
bool YFlag(std::string_view text);

// hh:mm as minutes after midnight: the number of its first two characters
// times 60 plus the number of its last two.
int16_t MinuteOfDay(std::string_view text);

// A clock time as the BBS formats write it: hh:mm with leading zeros.
std::string TwoDigits(int value);

}  // namespace soe
