// The local screen's ANSI interpreter fed arbitrary output. The first
// byte picks the scrolling window (as the status line sets it), the rest
// is what a door or a screen file sends. Checked: no crash or undefined
// behaviour; the cursor stays on the 80 x 25 grid; every cell holds a
// valid PC attribute; and the grid comes out the same whether the bytes
// arrive in one write or one at a time (a sequence split across writes is
// still one sequence).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/local_screen.h"

namespace {

void SetUpWindow(soe::LocalScreen& screen, uint8_t choice) {
  const int top = 1 + (choice >> 5);     // 1..8
  const int bottom = 18 + (choice & 7);  // 18..25
  screen.SetWindow(top, bottom);
}

void CheckGrid(const soe::LocalScreen& screen) {
  soe::fuzz::Require(screen.CursorRow() >= 1 && screen.CursorRow() <= soe::kScreenRows,
                     "the cursor row is on the screen");
  soe::fuzz::Require(screen.CursorCol() >= 1 && screen.CursorCol() <= soe::kScreenCols,
                     "the cursor column is on the screen");
  for (const soe::Cell& cell : screen.Cells()) {
    soe::fuzz::Require(cell.attr.fg < 16 && cell.attr.bg < 8, "every cell has a PC attribute");
  }
}

bool SameScreen(const soe::LocalScreen& a, const soe::LocalScreen& b) {
  return a.Cells() == b.Cells() && a.CursorRow() == b.CursorRow() &&
         a.CursorCol() == b.CursorCol() && a.CurrentAttribute() == b.CurrentAttribute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  soe::LocalScreen whole;
  SetUpWindow(whole, data[0]);
  whole.Write(bytes);
  CheckGrid(whole);

  soe::LocalScreen byByte;
  SetUpWindow(byByte, data[0]);
  for (size_t i = 0; i < bytes.size(); ++i) byByte.Write(bytes.substr(i, 1));
  soe::fuzz::Require(SameScreen(whole, byByte), "the grid does not depend on how writes split");
  return 0;
}
