#pragma once
// The sysop monitor: the local console offered on the node's socket
// "node<N>.console" in the game directory, so that a sysop whose BBS gives
// the door no terminal can attach one with `soewatch N`. The watcher sees
// the mirrored screen with the status line, and its keys are local keys:
// every sysop key, the chat and the shell work as at a terminal of the
// machine. One watcher at a time; the caller's link never waits for it.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/key_decoder.h"
#include "platform/monitor_socket.h"
#include "platform/screen_renderer.h"
#include "platform/watcher_connection.h"

namespace soe {

struct MonitorOptions {
  std::string shell;  // the sysop's shell; empty = /bin/sh
  // Bytes that may wait for a watcher that does not read before it is
  // dropped (beyond what the socket itself holds): several full screens.
  size_t backlogLimit = 256 * 1024;
};

class MonitorConsole : public ConsoleTerminal {
 public:
  // `console` is the real terminal console or a detached one; it keeps
  // working as before. The socket is made once the node is known.
  MonitorConsole(std::unique_ptr<ConsoleTerminal> console, std::filesystem::path gameDir,
                 MonitorOptions options = {});
  ~MonitorConsole() override;

  bool Attached() const override;
  int PollDescriptor() const override;
  void AppendPollDescriptors(std::vector<int>& descriptors) const override;
  // The watcher's socket while frames wait for it: the door wakes to send
  // them as soon as the watcher reads, not at its next key or time mark.
  void AppendWriteDescriptors(std::vector<int>& descriptors) const override;
  bool InputBuffered() const override;
  void SawInWait(std::span<const WaitSight> sights) override;
  int ReadKey() override;
  void FlushKeys() override;
  void Present(const LocalScreen& screen) override;
  bool RunShell() override;
  SameLine ReleaseIfUsing(int fd) override;
  std::string ServeNode(int nodeNumber) override;

  // How the node's socket fared (kFailed before ServeNode).
  MonitorSocket::State SocketState() const;
  bool WatcherAttached() const { return watcher_ && watcher_->IsOpen(); }

 private:
  // Takes new connections, reads the watcher's keys and sends what waits.
  void Service();
  void AcceptWatchers();
  void AttachWatcher(int fd);
  void ReadWatcherKeys();
  void DropWatcherIfGone();
  // The shell for a watcher who pressed F5: a terminal of its own, relayed.
  void RunShellForWatcher();
  void ForgetWatcherScreen();

  std::unique_ptr<ConsoleTerminal> console_;
  std::filesystem::path gameDir_;
  MonitorOptions options_;
  int nodeNumber_ = 0;
  std::unique_ptr<MonitorSocket> socket_;
  std::unique_ptr<WatcherConnection> watcher_;
  KeyDecoder keys_;
  ScreenRenderer renderer_;
  const LocalScreen* drawn_ = nullptr;
  uint64_t drawnGeneration_ = 0;
  // The last key came from the watcher: its F5 opens the shell there.
  bool lastKeyFromWatcher_ = false;
};

// Wraps `console` in the sysop monitor for the game directory `gameDir`,
// with the sysop's shell from SHELL.
std::unique_ptr<ConsoleTerminal> AddSysopMonitor(std::unique_ptr<ConsoleTerminal> console,
                                                 const std::filesystem::path& gameDir,
                                                 const Environment& environment);

}  // namespace soe
