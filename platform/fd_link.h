#pragma once
// What every descriptor-based caller link shares: buffered input read
// without waiting, output queued until the door waits and then sent in one
// write that waits in poll() until every byte is out (or the caller counts
// as gone), carrier loss on end of file, errors and
// hang-up, and the borrowed descriptors' modes put back on close.

#include <sys/types.h>

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/caller_link.h"
#include "platform/descriptor_mode.h"

namespace soe {

class FdLink : public CallerLink {
 public:
  // Until the framework says otherwise: the door's usual keyboard timeout.
  static constexpr double kDefaultSendStallSeconds = 240;
  // Output queued beyond this goes out at once: the queue is for one
  // screen, not for a flood.
  static constexpr size_t kOutboxLimit = 64 * 1024;

  ~FdLink() override;
  FdLink(const FdLink&) = delete;
  FdLink& operator=(const FdLink&) = delete;

  void SerialSend(std::string_view bytes) override;
  void Queue(std::string_view bytes) override;
  void Flush() override;
  unsigned char SerialReceive() override;
  bool SerialCharWaiting() override;
  bool SerialCarrierLost() override;
  void SerialPurgeInput() override;
  void SerialClose() override;
  void SetSendStallLimit(double seconds) override { stallLimit_ = seconds; }

  int PollDescriptor() const override;
  // The output descriptor, when it is not the input one: a BBS that closes
  // only the door's output pipe has hung up too.
  void AppendHangUpDescriptors(std::vector<int>& descriptors) const override;
  bool InputBuffered() const override;
  // A wait that saw the line still up spares the carrier check made at
  // once after it a look of its own.
  void SawInWait(std::span<const WaitSight> sights) override;

 protected:
  // Takes ownership of both descriptors (which may be one and the same).
  FdLink(Clock& clock, int readFd, int writeFd);

  // Remembers the mode of a descriptor before the link changes it, to be
  // put back on close.
  SavedDescriptorMode& SaveModeOf(int fd);
  int readFd() const { return readFd_; }
  int writeFd() const { return writeFd_; }

  // Sends bytes as they are, waiting while the line is full.
  void SendRaw(std::string_view bytes);
  // Queues bytes as they are, behind the door's output (telnet answers,
  // which must not overtake what the door said before them).
  void QueueRaw(std::string_view bytes);
  void AppendInput(std::string_view data) { input_.append(data); }
  void MarkCarrierLost() { carrierLost_ = true; }

  // One read or write without waiting; -1 with errno as the system calls.
  virtual ssize_t ReadRaw(char* buffer, size_t size);
  virtual ssize_t WriteRaw(const char* bytes, size_t size);
  // True when ReadRaw returns at once whatever the descriptor's mode.
  virtual bool ReadNeverWaits() const { return false; }
  // Turns received bytes into input (the socket link strips telnet here).
  virtual void Absorb(std::string_view received) { AppendInput(received); }
  // Appends the door's output to `out` as bytes for the line.
  virtual void EncodeOutput(std::string_view bytes, std::string& out) { out.append(bytes); }
  // True when the line itself says the caller is gone (a modem's DCD).
  virtual bool LineDropped() { return false; }

 private:
  bool ReadOnce();
  void Fill();
  bool HungUp();
  // True, once, when a wait that has just ended saw the line up.
  bool TakeWaitSawLineUp();
  bool WaitUntilWritable(double lastProgress);

  Clock& clock_;
  int readFd_ = -1;
  int writeFd_ = -1;
  std::vector<SavedDescriptorMode> saved_;
  std::string input_;
  size_t inputHead_ = 0;
  std::string outbox_;  // encoded, not yet sent
  // Asked once: a descriptor does not change its kind during a call.
  bool readIsTerminal_ = false;
  bool carrierLost_ = false;
  bool closed_ = false;
  double stallLimit_ = kDefaultSendStallSeconds;
  // When the last wait saw every descriptor of the line up; -infinity
  // once a carrier check has used that look.
  double lineSeenUpAt_ = -std::numeric_limits<double>::infinity();
};

// Duplicates an inherited descriptor close-on-exec, so that no child of
// the door inherits the caller's line; -1 with errno on failure.
int DuplicateCloseOnExec(int fd);

// Sets O_NONBLOCK on `fd`; false with errno on failure.
bool SetNonBlocking(int fd);

}  // namespace soe
