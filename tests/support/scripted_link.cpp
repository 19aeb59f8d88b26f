/*
 * Output goes through Queue, straight on or by way of held_ until a Flush, to Deliver, which
 * records the raw bytes and draws them. Input goes from steps_ through DeliverScripted to
 * arrived_, at most one step per call and only when the earlier bytes are used up. Once
 * carrierLost_ is set, output is dropped and no further step is delivered.
 */
#include "tests/support/scripted_link.h"

#include <limits>

namespace soe::test {

ScriptedLink& ScriptedLink::Type(std::string bytes, double pauseSeconds) {
  steps_.push_back({std::move(bytes), pauseSeconds, false, {}});
  return *this;
}

ScriptedLink& ScriptedLink::HangUp(double pauseSeconds) {
  steps_.push_back({{}, pauseSeconds, true, {}});
  return *this;
}

ScriptedLink& ScriptedLink::Do(std::function<void()> action, double pauseSeconds) {
  steps_.push_back({{}, pauseSeconds, false, std::move(action)});
  return *this;
}

void ScriptedLink::SerialSend(std::string_view bytes) {
  // Going through the queue keeps the order: with "ab" held, sending "c" delivers "abc" as one
  // write.
  Queue(bytes);
  Flush();
}

void ScriptedLink::Queue(std::string_view bytes) {
  if (carrierLost_ || bytes.empty()) return;
  if (holdUntilFlush_) {
    held_.append(bytes);
    return;
  }
  ++writes_;
  Deliver(bytes);
}

void ScriptedLink::Flush() {
  if (held_.empty()) return;
  if (!carrierLost_) {
    ++writes_;
    Deliver(held_);
  }
  // Held bytes are dropped even when the carrier is lost, so they cannot turn up later.
  held_.clear();
}

void ScriptedLink::Deliver(std::string_view bytes) {
  received_.append(bytes);
  if (utf8Terminal_)
    screen_.Write(utf8Decoder_.Decode(bytes));
  else
    screen_.Write(bytes);
}

unsigned char ScriptedLink::SerialReceive() {
  if (arrived_.empty()) return 0;
  const auto b = static_cast<unsigned char>(arrived_.front());
  arrived_.erase(0, 1);
  if (arrived_.empty()) HeadConsumed();
  return b;
}

bool ScriptedLink::SerialCharWaiting() {
  // Looking for a key flushes first, so the caller has the prompt on screen before any answer is
  // read.
  Flush();
  return !arrived_.empty();
}

void ScriptedLink::SerialPurgeInput() {
  if (arrived_.empty()) return;
  arrived_.clear();
  HeadConsumed();
}

void ScriptedLink::HeadConsumed() { headTimed_ = false; }

double ScriptedLink::ScriptedInputAt() const {
  if (!arrived_.empty() || carrierLost_) return 0;
  // With the script used up, the hang-up is due at once; a silent caller never has input, hence
  // infinity.
  if (steps_.empty()) return hangUpWhenDone_ ? now_ : std::numeric_limits<double>::infinity();
  return headTimed_ ? headReadyAt_ : now_ + steps_.front().pause;
}

void ScriptedLink::DeliverScripted(double now) {
  ++waits_;
  if (!held_.empty()) ++waitsWithOutputHeld_;
  if (!arrived_.empty() || carrierLost_) return;
  if (steps_.empty()) {
    if (hangUpWhenDone_) carrierLost_ = true;
    return;
  }
  if (!headTimed_) {
    // The pause of the next step runs from the first wait after the
    // previous step was used up.
    headTimed_ = true;
    // A first wait at 10 with a pause of 2 makes the step ready at 12; a wait at 11 delivers
    // nothing.
    headReadyAt_ = now + steps_.front().pause;
  }
  now_ = now;
  if (now < headReadyAt_) return;
  // The step leaves the queue before its action runs, so an action may add further steps.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  headTimed_ = false;
  if (step.hangUp) {
    carrierLost_ = true;
    return;
  }
  if (step.action) {
    step.action();
    return;
  }
  arrived_ = std::move(step.bytes);
  if (arrived_.empty()) HeadConsumed();
}

}  // namespace soe::test
