#pragma once
// Callers' terminals send escape sequences of their own: arrow and
// function keys, and cursor-position reports that arrive late. None of
// their bytes is typing, so the input loop passes each received byte
// through this filter first and drops what belongs to a sequence.

namespace soe {

class CallerEscapeFilter {
 public:
  // True when `byte`, received at monotonic time `now`, belongs to an
  // escape sequence (the ESC included) and must not be taken as a key.
  bool Swallow(unsigned char byte, double now);
  // Forgets a sequence under way (the caller's input was discarded).
  void Reset() { state_ = State::kGround; }

 private:
  enum class State { kGround, kEscape, kIntermediate, kCsi, kOneMore };
  bool SwallowAfterEscape(unsigned char byte);
  bool SwallowInCsi(unsigned char byte);

  State state_ = State::kGround;
  double escapeAt_ = 0;
  int length_ = 0;
};

}  // namespace soe
