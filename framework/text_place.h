#pragma once
// What a print or a prompt says about itself, as values: where it goes
// (At), in which colours (Pen) and how its text is taken (Style).

namespace soe {

// A place on the caller's screen: row 1..23 and column 1..80; 0 keeps the
// current row or column. A centred text ignores the column.
struct At {
  int row = 0;
  int col = 0;
  bool centred = false;

  static constexpr At Centred(int row) { return At{row, 0, true}; }
};

// Colours 0..15 on 0..7, the PC text colours.
struct Pen {
  int fg = 15;
  int bg = 0;
  bool blink = false;
};

struct Style {
  bool colourCodes = true;  // interpret the colour-code characters
  bool lineEnd = false;     // one line end after the text
  bool bell = false;        // the caller's bell after the text
};

// A prompt: where the cursor waits, the longest answer, and how typed
// characters show (a hot key is one character, not shown, taken at once).
struct Prompt {
  At at;
  int maxLength = 1;
  bool hotKey = true;  // ends by itself at maxLength; otherwise only Enter does
  bool echo = false;
  Pen echoPen{0, 0};

  static constexpr Prompt Key(At at) { return Prompt{at, 1, true, false, Pen{0, 0}}; }
  static constexpr Prompt Line(At at, int maxLength, Pen echo) {
    return Prompt{at, maxLength, false, true, echo};
  }
};

}  // namespace soe
