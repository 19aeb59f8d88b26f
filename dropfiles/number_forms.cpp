/*
 * Spells whole numbers as text for the write-back and tests whether a text is one, without
 * converting it, so a number of any length passes.
 */
#include "dropfiles/number_forms.h"

namespace soe {

std::string Number(long long value) { return std::to_string(value); }

std::string SignedNumber(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace soe

namespace soe {

bool IsWholeNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  size_t i = !trimmed.empty() && trimmed[0] == '-' ? 1 : 0;
  // Rejects both an empty text and a lone "-".
  if (i == trimmed.size()) return false;
  for (; i < trimmed.size(); ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') return false;
  }
  return true;
}

}  // namespace soe
