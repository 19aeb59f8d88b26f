// Large letters on the local screen, for the error screens.

#include "framework/banner.h"

#include "framework/door_session.h"

namespace soe {

// Six letters of 8 by 8 dots from row 8, column 20 cover rows 8 to 15 and columns 20 to 67.
void DoorSession::ErrorBanner() {
  constexpr int kBlinkingWhiteOnRed = 207;
  Banner("ERROR!", "#", 8, 20, kBlinkingWhiteOnRed);
}

void DoorSession::Banner(std::string_view text, std::string_view fill, int row, int col,
                         int attribute) {
  constexpr unsigned char kFullBlock = 219;
  // Only the first character of fill is used; an empty fill draws with the full block.
  const Cell dot{fill.empty() ? kFullBlock : static_cast<unsigned char>(fill.front()),
                 Attribute::FromByte(static_cast<uint8_t>(attribute))};
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = BannerGlyph(static_cast<unsigned char>(text[i]));
    const int left = col + static_cast<int>(i) * 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int r = row + y, c = left + x;
        const bool set = (glyph[y] & (0x80 >> x)) != 0;
        // Rows and columns count from 1. Dots off the screen are skipped, so a banner too wide is
        // cut off.
        if (set && r >= 1 && r <= kScreenRows && c >= 1 && c <= kScreenCols)
          output_.screen().PutCell(r, c, dot);
      }
    }
  }
}

}  // namespace soe
