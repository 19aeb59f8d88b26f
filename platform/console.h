#pragma once
// The sysop's side of the BBS machine: a terminal the local screen is drawn
// on and the local keyboard is read from, or none at all.

#include <string>

#include "platform/clock.h"
#include "platform/line_identity.h"
#include "platform/local_screen.h"

namespace soe {

// Local key codes: an ordinary key is its character; an extended key is its
// PC scan code x 256.
namespace key {
inline constexpr int kHome = 71 * 256;
inline constexpr int kUp = 72 * 256;
inline constexpr int kLeft = 75 * 256;
inline constexpr int kRight = 77 * 256;
inline constexpr int kDown = 80 * 256;
inline constexpr int kF3 = 61 * 256;
inline constexpr int kF4 = 62 * 256;
inline constexpr int kF5 = 63 * 256;
inline constexpr int kF7 = 65 * 256;
inline constexpr int kF8 = 66 * 256;
inline constexpr int kF9 = 67 * 256;
inline constexpr int kF10 = 68 * 256;
inline constexpr int kAltX = 45 * 256;
inline constexpr int kAltN = 49 * 256;
inline constexpr int kEscape = 27;
inline constexpr int kEnter = 13;
inline constexpr int kBackspace = 8;
}  // namespace key

class ConsoleTerminal : public InputSource {
 public:
  // False when no terminal is attached: nothing is drawn or read.
  virtual bool Attached() const = 0;
  // The next local key code, or 0 when none is waiting. Never waits.
  virtual int ReadKey() = 0;
  virtual void FlushKeys() = 0;
  // Draws what changed on `screen` since the last call.
  virtual void Present(const LocalScreen& screen) = 0;
  // Runs the sysop's shell on the terminal and waits for it; false when
  // there is no terminal to run it on.
  virtual bool RunShell() = 0;
  // The caller link has taken descriptor `fd` (standard input handed over
  // by the BBS, the serial device): when the console's terminal is that
  // line, or might be, the console detaches and leaves it to the link.
  // Says what it found.
  virtual SameLine ReleaseIfUsing(int fd) {
    (void)fd;
    return SameLine::kNo;
  }
  // The session has started and knows its node number: a console that is
  // offered to a sysop monitor by node number begins to serve it now.
  // Returns a line for the sysop when the monitor cannot be offered because
  // someone else holds its name; empty otherwise.
  virtual std::string ServeNode(int nodeNumber) {
    (void)nodeNumber;
    return {};
  }
};

}  // namespace soe
