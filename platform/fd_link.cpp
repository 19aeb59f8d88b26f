#include "platform/fd_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/posix_io.h"
#include "platform/signals.h"

namespace soe {
namespace {

bool WouldBlock(int errnum) { return errnum == EAGAIN || errnum == EWOULDBLOCK; }

// Reads at most this many times per look at the line, so a flood of
// telnet commands cannot hold the door.
constexpr int kMaxReadsPerFill = 16;
constexpr int kMaxReadsPerPurge = 64;

}  // namespace

int DuplicateCloseOnExec(int fd) {
  // The descriptor the BBS handed over (a DOOR32.SYS socket, a tty) is the
  // caller's line: a shell the sysop starts must not inherit it either.
  if (fd > STDERR_FILENO) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

FdLink::FdLink(Clock& clock, int readFd, int writeFd)
    : clock_(clock), readFd_(readFd), writeFd_(writeFd), readIsTerminal_(isatty(readFd) == 1) {
  saved_.reserve(2);
}

FdLink::~FdLink() { SerialClose(); }

SavedDescriptorMode& FdLink::SaveModeOf(int fd) { return saved_.emplace_back(fd); }

void FdLink::SerialSend(std::string_view bytes) {
  Queue(bytes);
  Flush();
}

void FdLink::Queue(std::string_view bytes) {
  if (bytes.empty() || closed_ || carrierLost_) return;
  // Encoded straight into the queue: no copy of each piece on the way.
  EncodeOutput(bytes, outbox_);
  if (outbox_.size() >= kOutboxLimit) Flush();
}

void FdLink::QueueRaw(std::string_view bytes) {
  if (closed_ || carrierLost_) return;
  outbox_.append(bytes);
  if (outbox_.size() >= kOutboxLimit) Flush();
}

void FdLink::Flush() {
  if (outbox_.empty()) return;
  if (!closed_ && !carrierLost_) SendRaw(outbox_);
  outbox_.clear();  // the capacity stays for the next screen
}

void FdLink::SendRaw(std::string_view bytes) {
  double lastProgress = clock_.Monotonic();
  while (!bytes.empty() && !carrierLost_) {
    const ssize_t n = WriteRaw(bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      lastProgress = clock_.Monotonic();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && !WouldBlock(errno)) {
      MarkCarrierLost();  // EPIPE, EIO, ECONNRESET: the caller is gone
    } else if (!WaitUntilWritable(lastProgress)) {
      MarkCarrierLost();
    }
  }
}

// Waits for room on the line; false when nothing could be sent for the
// stall limit, the line hung up, or a hang-up signal arrived.
bool FdLink::WaitUntilWritable(double lastProgress) {
  for (;;) {
    if (HangupSignals::Received()) return false;
    const double waited = clock_.Monotonic() - lastProgress;
    if (waited >= stallLimit_) return false;
    const double timeoutMs = std::ceil((stallLimit_ - waited) * 1000);
    pollfd p{writeFd_, POLLOUT, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<double>(timeoutMs, INT_MAX)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;  // look at the time and the signals again
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    if ((p.revents & POLLOUT) != 0) return true;
  }
}

ssize_t FdLink::ReadRaw(char* buffer, size_t size) { return ::read(readFd_, buffer, size); }

ssize_t FdLink::WriteRaw(const char* bytes, size_t size) { return ::write(writeFd_, bytes, size); }

// Reads what is there, if anything, without waiting; true when bytes came.
bool FdLink::ReadOnce() {
  if (closed_ || carrierLost_) return false;
  // A read that cannot wait needs no look first: nothing there is EAGAIN,
  // and a closed descriptor fails the read as it fails the look.
  if (!ReadNeverWaits()) {
    pollfd p{readFd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready <= 0) return false;
    if ((p.revents & POLLNVAL) != 0) {
      MarkCarrierLost();
      return false;
    }
  }
  char buffer[4096];
  const ssize_t n = posix::RetryOnInterrupt([&] { return ReadRaw(buffer, sizeof buffer); });
  if (n > 0) {
    Absorb(std::string_view(buffer, static_cast<size_t>(n)));
    return true;
  }
  // End of file, or EIO from a terminal whose other side hung up.
  if (n == 0 || !WouldBlock(errno)) MarkCarrierLost();
  return false;
}

void FdLink::Fill() {
  for (int i = 0; i < kMaxReadsPerFill && inputHead_ == input_.size() && ReadOnce(); ++i) {
  }
}

unsigned char FdLink::SerialReceive() {
  if (inputHead_ == input_.size()) Fill();
  if (inputHead_ == input_.size()) return 0;
  const auto byte = static_cast<unsigned char>(input_[inputHead_++]);
  if (inputHead_ == input_.size()) {
    input_.clear();
    inputHead_ = 0;
  }
  return byte;
}

bool FdLink::SerialCharWaiting() {
  if (closed_ || SerialCarrierLost()) return false;
  if (inputHead_ == input_.size()) Fill();
  return !carrierLost_ && inputHead_ < input_.size();
}

// A hang-up shows on the descriptors before any read: POLLHUP on a pipe or
// terminal, POLLRDHUP when a socket's peer has closed its side.
bool FdLink::HungUp() {
  pollfd p[2] = {{readFd_, POLLRDHUP, 0}, {writeFd_, 0, 0}};
  const nfds_t count = writeFd_ == readFd_ ? 1 : 2;
  if (poll(p, count, 0) <= 0) return false;
  const short gone = POLLHUP | POLLERR | POLLNVAL;
  return (p[0].revents & (gone | POLLRDHUP)) != 0 || (count == 2 && (p[1].revents & gone) != 0);
}

bool FdLink::SerialCarrierLost() {
  Flush();  // a caller gone shows first when sending to them
  if (carrierLost_) return true;
  if (closed_) return false;
  if (LineDropped() || (!TakeWaitSawLineUp() && HungUp())) MarkCarrierLost();
  return carrierLost_;
}

void FdLink::SawInWait(std::span<const WaitSight> sights) {
  lineSeenUpAt_ = -std::numeric_limits<double>::infinity();
  if (closed_ || carrierLost_) return;
  auto seenUp = [&](int fd) {
    return std::any_of(sights.begin(), sights.end(),
                       [&](const WaitSight& s) { return s.fd == fd && !s.gone; });
  };
  // A descriptor the wait did not watch, or saw gone, is looked at anew.
  if (seenUp(readFd_) && (writeFd_ == readFd_ || seenUp(writeFd_)))
    lineSeenUpAt_ = clock_.Monotonic();
}

bool FdLink::TakeWaitSawLineUp() {
  // Only a look made at once after the wait stands on it: a hang-up since
  // then is seen by the next check, as it would be had it come just after
  // this one.
  constexpr double kWaitSightLasts = 0.001;
  const double seenAt = std::exchange(lineSeenUpAt_, -std::numeric_limits<double>::infinity());
  return clock_.Monotonic() - seenAt < kWaitSightLasts;
}

void FdLink::SerialPurgeInput() {
  input_.clear();
  inputHead_ = 0;
  if (closed_ || carrierLost_) return;
  if (readIsTerminal_) tcflush(readFd_, TCIFLUSH);
  for (int i = 0; i < kMaxReadsPerPurge && ReadOnce(); ++i) {
  }
  input_.clear();
  inputHead_ = 0;
}

void FdLink::SerialClose() {
  if (closed_) return;
  Flush();
  closed_ = true;
  // Modes first, through descriptors that are still open; newest first so
  // the oldest saved state is what remains.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->Restore();
  saved_.clear();
  if (writeFd_ != readFd_) posix::CloseQuietly(writeFd_);
  posix::CloseQuietly(readFd_);
  writeFd_ = -1;
  input_.clear();
  inputHead_ = 0;
}

int FdLink::PollDescriptor() const { return closed_ || carrierLost_ ? -1 : readFd_; }

void FdLink::AppendHangUpDescriptors(std::vector<int>& descriptors) const {
  if (!closed_ && !carrierLost_ && writeFd_ != readFd_) descriptors.push_back(writeFd_);
}

bool FdLink::InputBuffered() const {
  // A lost carrier ends any wait at once: there is nothing left to wait for.
  return !closed_ && (inputHead_ < input_.size() || carrierLost_);
}

}  // namespace soe
