#pragma once
// The 8 x 8 letter shapes of the large-letter banner, for the characters
// 32 to 127. Row 0 is the top; bit 7 of a row is its leftmost dot.

#include <array>
#include <cstdint>

namespace soe {

using Glyph = std::array<uint8_t, 8>;

// Characters outside 32-127 are drawn as a blank.
const Glyph& BannerGlyph(unsigned char ch);

}  // namespace soe
