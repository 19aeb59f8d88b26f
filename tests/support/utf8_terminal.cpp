/*
 * Decodes byte by byte, keeping the partial code point and the count of continuation bytes still
 * due between calls, so an unfinished character emits nothing until later bytes complete or break
 * it.
 */
#include "tests/support/utf8_terminal.h"

#include "platform/cp437.h"

namespace soe::test {
namespace {

constexpr char kUnknown = '?';

}  // namespace

void Utf8TerminalDecoder::Finish(std::string& out) {
  out.push_back(static_cast<char>(Cp437ForUnicode(codePoint_).value_or(kUnknown)));
}

std::string Utf8TerminalDecoder::Decode(std::string_view input) {
  std::string out;
  for (char c : input) {
    const auto ch = static_cast<unsigned char>(c);
    if (remaining_ > 0) {
      if ((ch & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (ch & 0x3F);
        if (--remaining_ == 0) Finish(out);
        continue;
      }
      // A character cut short: shown as unknown, and this byte starts afresh.
      remaining_ = 0;
      out.push_back(kUnknown);
    }
    if (ch < 0x80) {
      out.push_back(c);
    } else if (const int count = Utf8ContinuationCount(ch); count > 0) {
      remaining_ = count;
      // Keeps only the lead byte's payload bits: for 0xE2 with a count of 2, the mask is 0x0F and
      // leaves 2.
      codePoint_ = ch & (0x3F >> count);
    } else {
      out.push_back(kUnknown);
    }
  }
  return out;
}

}  // namespace soe::test
