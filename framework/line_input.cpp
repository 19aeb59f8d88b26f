/*
 * Text moves between two places: the line being typed sits in one member string that nested inputs
 * share, while lines wrapped before it sit in the Call. Wrapping and taking back pass text between
 * them, and Finish joins both into the answer.
 */
#include "framework/line_input.h"

namespace soe {
namespace {

// The list holds 20 lines; a 21st ends the input as Enter would.
constexpr size_t kMaxWrappedLines = 20;

}  // namespace

bool LineInput::TakeSkipLineEnd() {
  const bool skip = skipLineEnd_;
  skipLineEnd_ = false;
  return skip;
}

size_t LineInput::Held(const Call& call) const {
  size_t held = answer_.size();
  for (const std::string& line : call.wrapLines) held += line.size();
  return held;
}

// A maxLen of 0 or less means no limit.
bool LineInput::Full(const Call& call) const {
  return call.maxLen > 0 && Held(call) >= static_cast<size_t>(call.maxLen);
}

bool LineInput::EraseLast() {
  if (answer_.empty()) return false;
  answer_.pop_back();
  return true;
}

bool LineInput::TakeBackWrapped(Call& call) {
  if (call.wrapLines.empty()) return false;
  answer_ = call.wrapLines.back();
  call.wrapLines.pop_back();
  return true;
}

std::optional<std::string> LineInput::WrapLastWord(Call& call) {
  const size_t space = answer_.rfind(' ');
  if (space == std::string::npos) return std::nullopt;
  // The space stays with the wrapped part: "hello wor" wraps as "hello " and leaves "wor".
  const size_t kept = space + 1;
  call.wrapLines.push_back(answer_.substr(0, kept));
  answer_.erase(0, kept);
  return answer_;
}

bool LineInput::CanWrap(const Call& call) { return call.wrapLines.size() < kMaxWrappedLines; }

// Leaves wrapLines filled, so a second call would prepend them again.
void LineInput::Finish(Call& call) {
  std::string whole;
  for (const std::string& line : call.wrapLines) whole += line;
  answer_ = whole + answer_;
}

}  // namespace soe
