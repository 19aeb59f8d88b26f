#pragma once
// The sysop's keyboard in a test: local key codes arriving, like the
// scripted caller's, only while the door waits.

#include <deque>
#include <limits>

#include "platform/console.h"

namespace soe::test {

class ScriptedConsole : public ConsoleTerminal {
 public:
  explicit ScriptedConsole(bool attached = true) : attached_(attached) {}
  // Each code is one key (a character, or scan code x 256).
  ScriptedConsole& Press(int code, double pauseSeconds = 0);
  ScriptedConsole& PressText(std::string_view text, double pauseSeconds = 0);

  bool Attached() const override { return attached_; }
  void SetAttached(bool attached) { attached_ = attached; }
  int ReadKey() override;
  void FlushKeys() override { arrived_.clear(); }
  void Present(const LocalScreen&) override { ++presents_; }
  bool RunShell() override {
    ++shells_;
    return attached_;
  }

  int PollDescriptor() const override { return -1; }
  bool InputBuffered() const override { return !arrived_.empty(); }
  double ScriptedInputAt() const override;
  void DeliverScripted(double now) override;

  int shells() const { return shells_; }
  int presents() const { return presents_; }
  bool scriptDone() const { return steps_.empty() && arrived_.empty(); }

 private:
  struct Step {
    int code;
    double pause;
  };
  std::deque<Step> steps_;
  std::deque<int> arrived_;
  bool headTimed_ = false;
  double headReadyAt_ = 0;
  bool attached_;
  int shells_ = 0;
  int presents_ = 0;
};

}  // namespace soe::test
