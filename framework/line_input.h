#pragma once
// The caller's answer as it is typed: the characters of the line, the
// lines wrapped before it, the answer the last input gave, and the filter
// that keeps the caller's escape sequences out of it. What is shown of it
// is the session's; this part keeps the text.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "framework/caller_escape_filter.h"

namespace soe {

class LineInput {
 public:
  // The settings and the wrapped lines of one input; a chat runs inputs of
  // its own inside an input, so each has its own.
  struct Call {
    int maxLen = 0;
    int fg = 0;
    int bg = 0;
    bool autoReturn = false;
    bool echo = false;
    double start = 0;         // monotonic
    long long waitLimit = 0;  // seconds; 0 = none
    int startCol = 1;
    std::vector<std::string> wrapLines;
  };

  // The line typed so far, or the answer once the input is over.
  const std::string& answer() const { return answer_; }
  void SetAnswer(std::string answer) { answer_ = std::move(answer); }

  // The next input ends without a line end of its own (the prompt after
  // it stays on its row).
  void SkipNextLineEnd() { skipLineEnd_ = true; }
  bool skipsLineEnd() const { return skipLineEnd_; }
  // Whether the input ending now skips its line end; the wish is used up.
  bool TakeSkipLineEnd();

  // True when the call holds as many characters as it may.
  bool Full(const Call& call) const;
  void Type(char c) { answer_.push_back(c); }
  // Drops the last character of the line; false when the line is empty.
  bool EraseLast();
  // Brings the line wrapped last back, its trailing space with it; false
  // when there is none.
  bool TakeBackWrapped(Call& call);
  // Moves the line up to its last space to the wrapped lines and keeps
  // the rest, which it returns; nothing when the line has no space. The
  // call must have room for one more wrapped line.
  std::optional<std::string> WrapLastWord(Call& call);
  // Whether the list of wrapped lines has room for one more.
  static bool CanWrap(const Call& call);
  // The answer is the wrapped lines and the line, in order.
  void Finish(Call& call);

  // The bytes of the caller's escape sequences (arrow keys, late cursor
  // reports) are never typed characters.
  CallerEscapeFilter& callerEscapes() { return callerEscapes_; }

 private:
  size_t Held(const Call& call) const;

  std::string answer_;
  bool skipLineEnd_ = false;
  CallerEscapeFilter callerEscapes_;
};

}  // namespace soe
