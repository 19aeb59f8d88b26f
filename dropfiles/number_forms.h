#pragma once
// How the write-back spells numbers and flags in a text drop file.

#include <string>
#include <string_view>

#include "dropfiles/conversions.h"

namespace soe {

// Decimal, "-" before a negative value, no blanks.
std::string Number(long long value);
// Decimal after one blank, or after "-" when negative.
std::string SignedNumber(long long value);
// "Y" or "N".
inline std::string YesNo(bool yes) { return yes ? "Y" : "N"; }

// A number line of a text drop file: the value in Number form, except that
// a line whose number did not fit its field and that the door left alone
// goes back exactly as it was read (a caller with 40000 calls keeps them).
template <typename T>
std::string HeldNumber(std::string_view asRead, long long current) {
  if (NumberOverflows<T>(asRead) && NumberFromText<T>(asRead) == current)
    return std::string(asRead);
  return Number(current);
}

}  // namespace soe

namespace soe {

// True when the text (blanks at both ends aside) is a whole number: an
// optional "-" and digits only.
bool IsWholeNumber(std::string_view text);

}  // namespace soe
