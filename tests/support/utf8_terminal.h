#pragma once
// What a UTF-8 terminal makes of the bytes it receives, as CP437 cells for
// a LocalScreen: each UTF-8 character becomes the CP437 byte whose glyph
// it is, so a test can compare the caller's screen with the local one. A
// character split across two sends is joined; one that no CP437 glyph
// shows, or a malformed byte, becomes '?'.

#include <string>
#include <string_view>

namespace soe::test {

class Utf8TerminalDecoder {
 public:
  std::string Decode(std::string_view bytes);

 private:
  void Finish(std::string& out);
  char32_t codePoint_ = 0;
  int remaining_ = 0;
};

}  // namespace soe::test
