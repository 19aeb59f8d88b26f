#pragma once
// What a sysop's terminal shows of a node: the node's frames (ANSI with
// UTF-8 text, as the screen renderer draws them) read into an 80 x 25
// screen model, so that only what the model knows is ever drawn again. A
// title change, a cursor report or any other sequence the model does not
// know comes to nothing; a character no CP437 glyph shows, or a malformed
// byte, becomes '?'.

#include <string_view>

#include "platform/local_screen.h"

namespace soe {

class MirrorScreen {
 public:
  // A character split across two reads is joined.
  void Feed(std::string_view bytes);
  const LocalScreen& screen() const { return screen_; }

 private:
  void Finish();
  void Unknown();

  LocalScreen screen_;
  char32_t codePoint_ = 0;
  int remaining_ = 0;
  int length_ = 0;  // bytes of the character being read
};

}  // namespace soe
