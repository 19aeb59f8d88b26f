#pragma once
// The mode of a descriptor the door borrows from the BBS (its file status
// flags and, for a terminal, its termios), saved at open and put back on
// every way out.

#include <termios.h>

#include "platform/raw_mode.h"

namespace soe {

class SavedDescriptorMode {
 public:
  SavedDescriptorMode() = default;
  // Remembers the mode of `fd`; call before changing it.
  explicit SavedDescriptorMode(int fd);
  SavedDescriptorMode(const SavedDescriptorMode&) = delete;
  SavedDescriptorMode& operator=(const SavedDescriptorMode&) = delete;
  SavedDescriptorMode(SavedDescriptorMode&& other) noexcept;
  SavedDescriptorMode& operator=(SavedDescriptorMode&& other) noexcept;
  ~SavedDescriptorMode() { Restore(); }

  bool IsTerminal() const { return hasTermios_; }
  const termios& terminalMode() const { return termios_; }
  // Makes the restored terminal mode keep DTR up when the line closes.
  void KeepDtrOnClose() { termios_.c_cflag &= ~HUPCL; }
  // Puts the mode back (once; later calls do nothing). Never waits for
  // output to drain: a stalled caller must not hold the door.
  void Restore();

 private:
  int fd_ = -1;
  int flags_ = 0;
  bool hasTermios_ = false;
  termios termios_{};
};

}  // namespace soe
