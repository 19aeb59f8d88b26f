/*
 * Plays scripted key codes one at a time: DeliverScripted moves the first step to arrived_ once
 * its pause is over, and ReadKey takes it from there. The next pause starts at the first delivery
 * call that finds arrived_ empty.
 */
#include "tests/support/scripted_console.h"

namespace soe::test {

ScriptedConsole& ScriptedConsole::Press(int code, double pauseSeconds) {
  steps_.push_back({code, pauseSeconds});
  return *this;
}

ScriptedConsole& ScriptedConsole::PressText(std::string_view text, double pauseSeconds) {
  for (char c : text) {
    steps_.push_back({static_cast<unsigned char>(c), pauseSeconds});
    // Only the first character waits: "ab" with a pause of 2 gives pauses 2 and 0.
    pauseSeconds = 0;
  }
  return *this;
}

int ScriptedConsole::ReadKey() {
  if (arrived_.empty()) return 0;
  const int code = arrived_.front();
  arrived_.pop_front();
  return code;
}

double ScriptedConsole::ScriptedInputAt() const {
  if (!arrived_.empty()) return 0;
  if (steps_.empty()) return std::numeric_limits<double>::infinity();
  // An untimed step reports 0, as DeliverScripted has yet to fix its ready time.
  return headTimed_ ? headReadyAt_ : 0;
}

void ScriptedConsole::DeliverScripted(double now) {
  if (!arrived_.empty() || steps_.empty()) return;
  if (!headTimed_) {
    headTimed_ = true;
    headReadyAt_ = now + steps_.front().pause;
  }
  if (now < headReadyAt_) return;
  arrived_.push_back(steps_.front().code);
  steps_.pop_front();
  headTimed_ = false;
}

}  // namespace soe::test
