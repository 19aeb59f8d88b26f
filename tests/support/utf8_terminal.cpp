#include "tests/support/utf8_terminal.h"

#include <map>

#include "platform/cp437.h"

namespace soe::test {
namespace {

constexpr char kUnknown = '?';

// Glyph to byte. ASCII is its own byte; byte 0 also shows a blank but is
// never what a blank means.
const std::map<char32_t, unsigned char>& GlyphBytes() {
  static const std::map<char32_t, unsigned char> bytes = [] {
    std::map<char32_t, unsigned char> m;
    for (int b = 255; b >= 1; --b)
      m[UnicodeForCp437(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return m;
  }();
  return bytes;
}

int ContinuationCount(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

}  // namespace

void Utf8TerminalDecoder::Finish(std::string& out) {
  const auto& bytes = GlyphBytes();
  const auto it = bytes.find(codePoint_);
  out.push_back(it == bytes.end() ? kUnknown : static_cast<char>(it->second));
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
    } else if (const int count = ContinuationCount(ch); count > 0) {
      remaining_ = count;
      codePoint_ = ch & (0x3F >> count);
    } else {
      out.push_back(kUnknown);
    }
  }
  return out;
}

}  // namespace soe::test
