#pragma once
// Raw terminal modes, made in one place: for a keyboard read key by key
// (the local console, soewatch's terminal) and for a caller's line.

#include <termios.h>

namespace soe {

// Every key as it is typed: no line editing, echo, signals from Ctrl-C or
// Ctrl-Z, CR translation or XON/XOFF; one byte is enough for a read.
// Output processing stays as it was.
termios RawKeyboardMode(termios mode);

// Raw input and output for a caller's line: the keyboard's raw mode, and
// no output processing or restart on any key either (a serial line turns
// XON/XOFF back on). Speed, data bits and parity stay as the BBS set them.
void MakeRawKeepingLineSettings(termios& mode);

// A terminal in raw keyboard mode while this lives (or until Leave), then
// back in the mode it had.
class RawTerminal {
 public:
  // `discardTypeAhead`: keys typed before the change (and, on the way
  // back, keys not read) are dropped.
  explicit RawTerminal(int fd, bool discardTypeAhead = false);
  ~RawTerminal() { Leave(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // False when the terminal's mode could not be read or set.
  bool ok() const { return raw_; }
  void Leave();

 private:
  int fd_;
  int when_;
  termios saved_{};
  bool raw_ = false;
};

}  // namespace soe
