// soewatch's screen model fed whatever a node's socket may send. Checked:
// no crash or undefined behaviour; the cells come out the same whether the
// bytes arrive in one read or one at a time; and what is drawn on the
// sysop's terminal holds nothing but text and the few sequences the
// renderer writes itself (cursor position, colour, clear, cursor shown or
// hidden), so no byte from the socket reaches the terminal raw.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/mirror_screen.h"
#include "platform/screen_renderer.h"

namespace {

bool RendererSequence(std::string_view out, size_t& at) {
  // ESC [ ?digits; final: H, m, J, or h/l after "?".
  if (at + 1 >= out.size() || out[at + 1] != '[') return false;
  size_t i = at + 2;
  const bool mode = i < out.size() && out[i] == '?';
  if (mode) ++i;
  while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';')) ++i;
  if (i >= out.size()) return false;
  const char final = out[i];
  const bool known =
      mode ? (final == 'h' || final == 'l') : (final == 'H' || final == 'm' || final == 'J');
  at = i;
  return known;
}

void CheckOnlyRendererOutput(std::string_view out) {
  for (size_t at = 0; at < out.size(); ++at) {
    const auto ch = static_cast<unsigned char>(out[at]);
    if (ch == 0x1b) {
      soe::fuzz::Require(RendererSequence(out, at), "only the renderer's own sequences are drawn");
    } else {
      soe::fuzz::Require(ch >= 0x20 && ch != 0x7f, "no control byte reaches the terminal");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  soe::MirrorScreen whole;
  whole.Feed(bytes);
  soe::MirrorScreen byByte;
  for (size_t i = 0; i < bytes.size(); ++i) byByte.Feed(bytes.substr(i, 1));
  soe::fuzz::Require(whole.screen().Cells() == byByte.screen().Cells(),
                     "the cells do not depend on how reads split");
  soe::ScreenRenderer renderer;
  CheckOnlyRendererOutput(renderer.Render(whole.screen()));
  return 0;
}
