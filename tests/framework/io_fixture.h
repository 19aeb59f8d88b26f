#pragma once
// A session ready for output and input tests: a remote ANSI colour caller
// on the scripted link, mirrored locally, with time to spare, the clock at
// 10:00:00 and the door started then.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/session_harness.h"

namespace soe::test {

// One SerialSend: when, on the test clock, and what.
struct Send {
  double at;
  std::string bytes;
};

// Forwards to the harness's link and notes every send, so that tests see
// the blocks a send was made of and when it happened.
class RecordingLink : public CallerLink {
 public:
  RecordingLink(std::unique_ptr<CallerLink> inner, const Clock& clock, std::vector<Send>& sends)
      : inner_(std::move(inner)), clock_(clock), sends_(sends) {}
  void SerialSend(std::string_view bytes) override {
    sends_.push_back({clock_.Monotonic(), std::string(bytes)});
    inner_->SerialSend(bytes);
  }
  void Queue(std::string_view bytes) override {
    sends_.push_back({clock_.Monotonic(), std::string(bytes)});
    inner_->Queue(bytes);
  }
  void Flush() override { inner_->Flush(); }
  unsigned char SerialReceive() override { return inner_->SerialReceive(); }
  bool SerialCharWaiting() override { return inner_->SerialCharWaiting(); }
  bool SerialCarrierLost() override { return inner_->SerialCarrierLost(); }
  void SerialPurgeInput() override { inner_->SerialPurgeInput(); }
  void SerialClose() override { inner_->SerialClose(); }
  void SetSendStallLimit(double seconds) override { inner_->SetSendStallLimit(seconds); }
  int PollDescriptor() const override { return inner_->PollDescriptor(); }
  bool InputBuffered() const override { return inner_->InputBuffered(); }
  double ScriptedInputAt() const override { return inner_->ScriptedInputAt(); }
  void DeliverScripted(double now) override { inner_->DeliverScripted(now); }

 private:
  std::unique_ptr<CallerLink> inner_;
  const Clock& clock_;
  std::vector<Send>& sends_;
};

class IoSession {
 public:
  explicit IoSession(FileClock fileClock = SystemFileClock) : h(fileClock) {
    door.user().localMode = false;
    door.user().ansiOn = true;
    door.user().colorOn = true;
    door.user().localDisplay = true;
    door.user().connectSpeed = "38400";
    door.user().userName = "Mary Smith";
    door.user().nodeNumber = 1;
    door.user().minutesLeft = 60;
    door.user().logonMinute = 600;
    door.accounts().SetDoorStartMinute(600);
    door.accounts().SetMinutesLeftNow(60);
    door.supervisor().SetKeyboardTimeout(240);
    door.config().bbsName = "Eld BBS";
    door.screen().SetWindow(1, 23);
    door.AttachLinkForTest(std::make_unique<RecordingLink>(h.links.SerialOpen({}), h.clock, sends));
    // A caller who has typed everything waits instead of hanging up.
    h.caller.SetHangUpWhenDone(false);
  }

  const std::string& sent() const { return h.caller.received(); }
  // Seconds on the test clock since the test began.
  double Elapsed() const { return h.clock.Monotonic() - kStart; }
  // When the first send holding `text` went out, as Elapsed() tells it;
  // -1 when none did.
  double SentAt(std::string_view text) const {
    for (const Send& s : sends)
      if (s.bytes.find(text) != std::string::npos) return s.at - kStart;
    return -1;
  }
  const LocalScreen& callerScreen() const { return h.caller.screen(); }
  const LocalScreen& localScreen() const { return door.screen(); }
  // Text of `length` cells of a screen row from `col`.
  static std::string Cells(const LocalScreen& screen, int row, int col, int length) {
    return screen.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
  }
  // Runs `body`; the exit status when it ended the program, else -1.
  template <typename F>
  int RunToExit(F&& body) {
    return h.RunUntilExit(std::forward<F>(body));
  }

  static constexpr double kStart = 1000;  // the test clock's monotonic start

  SessionHarness h;
  DoorSession& door = *h.door;
  std::vector<Send> sends;
};

class IoTest : public ::testing::Test, public IoSession {};

}  // namespace soe::test
