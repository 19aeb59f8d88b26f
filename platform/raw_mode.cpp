/*
 * Derives raw modes from a terminal's current one, and holds a terminal in the keyboard mode,
 * putting the saved copy back only if the switch succeeded.
 */
#include "platform/raw_mode.h"

namespace soe {

termios RawKeyboardMode(termios mode) {
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

void MakeRawKeepingLineSettings(termios& mode) {
  mode = RawKeyboardMode(mode);
  mode.c_iflag &= ~IXANY;
  mode.c_oflag &= ~OPOST;
  mode.c_cflag |= CREAD;
}

RawTerminal::RawTerminal(int fd, bool discardTypeAhead)
    : fd_(fd), when_(discardTypeAhead ? TCSAFLUSH : TCSANOW) {
  if (::tcgetattr(fd_, &saved_) != 0) return;
  const termios raw = RawKeyboardMode(saved_);
  raw_ = ::tcsetattr(fd_, when_, &raw) == 0;
}

void RawTerminal::Leave() {
  if (raw_) ::tcsetattr(fd_, when_, &saved_);
  // Cleared so that the destructor, running after an explicit Leave, does not set the mode again.
  raw_ = false;
}

}  // namespace soe
