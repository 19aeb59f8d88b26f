#pragma once
// An in-memory caller: types a script of keys, each step arriving only
// while the door waits for input (a caller answers what is on screen), and
// records every byte the door sends. Its screen is an 80 x 25 terminal
// fed with those bytes.

#include <deque>
#include <functional>
#include <string>

#include "platform/caller_link.h"
#include "platform/local_screen.h"
#include "tests/support/utf8_terminal.h"

namespace soe::test {

class ScriptedLink : public CallerLink {
 public:
  // The next step arrives `pauseSeconds` after the previous one was used
  // up, at the first wait of the door from then on.
  ScriptedLink& Type(std::string bytes, double pauseSeconds = 0);
  ScriptedLink& HangUp(double pauseSeconds = 0);
  // Runs `action` when this step arrives (the door is waiting for input):
  // a test looks at the files as they are at that prompt.
  ScriptedLink& Do(std::function<void()> action, double pauseSeconds = 0);
  // When the script is used up: hang up (default) or stay silent.
  void SetHangUpWhenDone(bool hangUp) { hangUpWhenDone_ = hangUp; }
  // A caller on a UTF-8 terminal: the screen decodes what arrives (what
  // was received stays the raw bytes).
  void SetUtf8Terminal(bool utf8) { utf8Terminal_ = utf8; }
  // Output reaches the caller only when the door flushes it (or looks at
  // the carrier, sends at once or closes), as on a real line; `writes`
  // counts the flushes that carried bytes.
  void SetHoldUntilFlush(bool hold) { holdUntilFlush_ = hold; }
  int writes() const { return writes_; }
  // Waits of the door (on the test clock) that found output still held.
  int waitsWithOutputHeld() const { return waitsWithOutputHeld_; }
  int waits() const { return waits_; }

  // CallerLink
  void SerialSend(std::string_view bytes) override;
  void Queue(std::string_view bytes) override;
  void Flush() override;
  unsigned char SerialReceive() override;
  bool SerialCharWaiting() override;
  bool SerialCarrierLost() override {
    Flush();
    return carrierLost_;
  }
  void SerialPurgeInput() override;
  void SerialClose() override {
    Flush();
    closed_ = true;
    ++closeCount_;
  }
  void SetSendStallLimit(double seconds) override { stallLimit_ = seconds; }

  // InputSource
  int PollDescriptor() const override { return -1; }
  bool InputBuffered() const override { return !arrived_.empty() || carrierLost_; }
  double ScriptedInputAt() const override;
  void DeliverScripted(double now) override;

  // What the caller received, and the caller's screen.
  const std::string& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  const LocalScreen& screen() const { return screen_; }
  bool closed() const { return closed_; }
  int closeCount() const { return closeCount_; }
  double stallLimit() const { return stallLimit_; }
  bool scriptDone() const { return steps_.empty() && arrived_.empty(); }
  // Clock time at which the last step was used up (set by the harness).
  void SetNow(double now) { now_ = now; }

 private:
  struct Step {
    std::string bytes;
    double pause = 0;
    bool hangUp = false;
    std::function<void()> action;
  };
  void HeadConsumed();
  void Deliver(std::string_view bytes);

  std::deque<Step> steps_;
  std::string arrived_;
  double headReadyAt_ = 0;
  double now_ = 0;
  bool headTimed_ = false;
  bool carrierLost_ = false;
  bool hangUpWhenDone_ = true;
  bool closed_ = false;
  int closeCount_ = 0;
  double stallLimit_ = 0;
  std::string received_;
  LocalScreen screen_;
  bool utf8Terminal_ = false;
  bool holdUntilFlush_ = false;
  std::string held_;
  int writes_ = 0;
  int waits_ = 0;
  int waitsWithOutputHeld_ = 0;
  Utf8TerminalDecoder utf8Decoder_;
};

}  // namespace soe::test
