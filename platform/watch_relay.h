#pragma once
// soewatch's terminal attached to a node's monitor: the keys typed go to
// the node as they are typed, and the node's screen comes back through the
// screen model (MirrorScreen) and is drawn by difference on the terminal's
// alternate screen, so no byte from the socket reaches the terminal as it
// came. Ctrl-] detaches.

#include <string>

#include "platform/mirror_screen.h"
#include "platform/screen_renderer.h"

namespace soe {

class WatchRelay {
 public:
  enum class Ending { kDetached, kNodeClosed, kSignal };

  // `keys`: the sysop's terminal to read (in raw mode); `terminal`: where
  // the screen is drawn; `socket`: the node, connected.
  WatchRelay(int keys, int terminal, int socket)
      : keys_(keys), terminal_(terminal), socket_(socket) {}
  // Relays until one side ends; the terminal's own screen is back then.
  Ending Run();
  // What the node said instead of a screen (a busy node), printable text
  // only; empty when it sent a screen.
  const std::string& notice() const { return notice_; }

 private:
  // False when the sysop detached (or the terminal went away).
  bool TakeKeys();
  bool SendKeys();
  // False when the node closed the connection.
  bool ShowScreen();
  void Draw(std::string_view bytes);

  int keys_;
  int terminal_;
  int socket_;
  std::string pending_;  // keys the node has not taken yet
  std::string notice_;
  bool mirroring_ = false;
  MirrorScreen mirror_;
  ScreenRenderer renderer_;
};

}  // namespace soe
