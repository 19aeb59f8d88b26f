#include "platform/mirror_screen.h"

#include <array>

#include "platform/cp437.h"

namespace soe {
namespace {

constexpr unsigned char kUnknown = '?';

// The smallest code point each length may carry: anything below is an
// over-long form.
constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

void MirrorScreen::Unknown() { screen_.PutGlyph(kUnknown); }

void MirrorScreen::Finish() {
  if (codePoint_ < kSmallest[static_cast<size_t>(length_)]) {
    Unknown();
    return;
  }
  // A glyph whose byte is a control code (the arrow of 27) is still a
  // glyph: it is printed, never obeyed.
  screen_.PutGlyph(Cp437ForUnicode(codePoint_).value_or(kUnknown));
}

void MirrorScreen::Feed(std::string_view input) {
  for (char c : input) {
    const auto ch = static_cast<unsigned char>(c);
    if (remaining_ > 0) {
      if ((ch & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (ch & 0x3F);
        if (--remaining_ == 0) Finish();
        continue;
      }
      // A character cut short: shown as unknown, and this byte starts afresh.
      remaining_ = 0;
      Unknown();
    }
    if (ch < 0x80) {
      screen_.Write(std::string_view(&c, 1));
    } else if (const int count = Utf8ContinuationCount(ch); count > 0) {
      remaining_ = count;
      length_ = count + 1;
      codePoint_ = ch & (0x3F >> count);
    } else {
      Unknown();
    }
  }
}

}  // namespace soe
