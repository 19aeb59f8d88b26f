#pragma once
// A caller whose terminal shows UTF-8 rather than the PC's code page: every
// byte the door sends is CP437 and is translated on its way out. The
// controls the door uses (and so every ESC sequence, all of whose bytes are
// printable ASCII) pass untouched, so the cursor bookkeeping of the door is
// the same for both kinds of terminal.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/caller_link.h"

namespace soe {

// The UTF-8 form of CP437 output: the terminal controls NUL, BEL, BS, TAB,
// LF, FF, CR and ESC stay as they are (a terminal obeys them rather than
// showing them); every other byte becomes the glyph the PC shows for it.
std::string Cp437ForUtf8Terminal(std::string_view bytes);

class Utf8CallerLink final : public CallerLink {
 public:
  explicit Utf8CallerLink(std::unique_ptr<CallerLink> inner) : inner_(std::move(inner)) {}

  void SerialSend(std::string_view bytes) override;
  void Queue(std::string_view bytes) override;
  void Flush() override { inner_->Flush(); }
  unsigned char SerialReceive() override { return inner_->SerialReceive(); }
  bool SerialCharWaiting() override { return inner_->SerialCharWaiting(); }
  bool SerialCarrierLost() override { return inner_->SerialCarrierLost(); }
  void SerialPurgeInput() override { inner_->SerialPurgeInput(); }
  void SerialClose() override { inner_->SerialClose(); }
  void SetSendStallLimit(double seconds) override { inner_->SetSendStallLimit(seconds); }
  double CarrierCheckSeconds() const override { return inner_->CarrierCheckSeconds(); }

  int PollDescriptor() const override { return inner_->PollDescriptor(); }
  void AppendPollDescriptors(std::vector<int>& descriptors) const override {
    inner_->AppendPollDescriptors(descriptors);
  }
  void AppendHangUpDescriptors(std::vector<int>& descriptors) const override {
    inner_->AppendHangUpDescriptors(descriptors);
  }
  bool InputBuffered() const override { return inner_->InputBuffered(); }
  double ScriptedInputAt() const override { return inner_->ScriptedInputAt(); }
  void DeliverScripted(double now) override { inner_->DeliverScripted(now); }
  void SawInWait(std::span<const WaitSight> sights) override { inner_->SawInWait(sights); }

 private:
  std::unique_ptr<CallerLink> inner_;
};

}  // namespace soe
