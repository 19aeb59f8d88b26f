#include "platform/monitor_console.h"

#include <poll.h>

#include <string_view>

#include "platform/posix_io.h"
#include "platform/pty_shell.h"
#include "platform/shell_relay.h"

namespace soe {
namespace {

// As at the terminal console: how long the rest of a key sequence may take
// after its ESC.
constexpr int kEscapeWaitMilliseconds = 50;
// What one look at the watcher reads at most, so that a flood of keys
// cannot hold the door.
constexpr size_t kMaxKeyBytesPerRead = 4096;
// Connections taken per look; more wait for the next one.
constexpr int kMaxAcceptsPerLook = 8;
constexpr const char* kDefaultShell = "/bin/sh";
constexpr const char* kClearForShell = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";
constexpr int kShellRows = 25;
constexpr int kShellCols = 80;

bool WaitReadable(int fd, int milliseconds) {
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return posix::RetryOnInterrupt([&] { return ::poll(&p, 1, milliseconds); }) > 0;
}

// Told to a second watcher before it is closed.
std::string BusyNotice(int nodeNumber) {
  return "soe: another sysop is already watching node " + std::to_string(nodeNumber) + ".\r\n";
}

}  // namespace

MonitorConsole::MonitorConsole(std::unique_ptr<ConsoleTerminal> console,
                               std::filesystem::path gameDir, MonitorOptions options)
    : console_(std::move(console)), gameDir_(std::move(gameDir)), options_(std::move(options)) {}

// The watcher's connection simply closes, which soewatch reports as the
// end of the game; the socket's file goes with the socket.
MonitorConsole::~MonitorConsole() = default;

std::string MonitorConsole::ServeNode(int nodeNumber) {
  std::string problem = console_->ServeNode(nodeNumber);
  if (socket_) return problem;
  nodeNumber_ = nodeNumber;
  // When another running node has the name, this one runs without a
  // monitor and leaves that node's socket alone.
  socket_ = std::make_unique<MonitorSocket>(gameDir_ / MonitorSocketName(nodeNumber));
  const std::string name = MonitorSocketName(nodeNumber);
  switch (socket_->state()) {
    case MonitorSocket::State::kTakenByStranger:
      // Someone else planted it: a sysop who ran soewatch on it would talk
      // to them. soewatch refuses it; the sysop must know why the node has
      // no monitor.
      return name + " is taken by a socket of uid " + std::to_string(socket_->strangerUid()) +
             ", not this node's; node " + std::to_string(nodeNumber) +
             " runs without its monitor (remove that socket)";
    case MonitorSocket::State::kNotASocket:
      return name + " is not a socket; node " + std::to_string(nodeNumber) +
             " runs without its monitor (remove that file)";
    default:
      return problem;
  }
}

MonitorSocket::State MonitorConsole::SocketState() const {
  return socket_ ? socket_->state() : MonitorSocket::State::kFailed;
}

bool MonitorConsole::Attached() const { return console_->Attached() || WatcherAttached(); }

int MonitorConsole::PollDescriptor() const { return console_->PollDescriptor(); }

void MonitorConsole::AppendPollDescriptors(std::vector<int>& descriptors) const {
  console_->AppendPollDescriptors(descriptors);
  if (socket_ && socket_->Descriptor() >= 0) descriptors.push_back(socket_->Descriptor());
  if (WatcherAttached()) descriptors.push_back(watcher_->Descriptor());
}

void MonitorConsole::AppendWriteDescriptors(std::vector<int>& descriptors) const {
  console_->AppendWriteDescriptors(descriptors);
  if (WatcherAttached() && watcher_->Backlog() > 0) descriptors.push_back(watcher_->Descriptor());
}

bool MonitorConsole::InputBuffered() const { return console_->InputBuffered() || keys_.HasKey(); }

void MonitorConsole::SawInWait(std::span<const WaitSight> sights) {
  console_->SawInWait(sights);
  if (!socket_ || socket_->Descriptor() < 0) return;
  for (const WaitSight& sight : sights) {
    if (sight.fd != socket_->Descriptor()) continue;
    socket_->NoteWaitSaw(sight.readable || sight.gone);
    return;
  }
}

int MonitorConsole::ReadKey() {
  if (const int code = console_->ReadKey(); code != 0) {
    lastKeyFromWatcher_ = false;
    return code;
  }
  Service();
  // Only a pending ESC makes the door wait for the watcher, and only that
  // short.
  if (!keys_.HasKey() && keys_.Pending() && WatcherAttached()) {
    if (WaitReadable(watcher_->Descriptor(), kEscapeWaitMilliseconds)) ReadWatcherKeys();
    if (!keys_.HasKey() && keys_.Pending()) keys_.Expire();
  }
  const int code = keys_.TakeKey();
  if (code != 0) lastKeyFromWatcher_ = true;
  return code;
}

void MonitorConsole::FlushKeys() {
  console_->FlushKeys();
  Service();
  keys_.Clear();
}

void MonitorConsole::Present(const LocalScreen& screen) {
  if (console_->Attached()) console_->Present(screen);
  Service();
  if (!WatcherAttached()) return;
  if (drawn_ == &screen && drawnGeneration_ == screen.Generation()) return;
  drawn_ = &screen;
  drawnGeneration_ = screen.Generation();
  watcher_->Send(renderer_.Render(screen));
  DropWatcherIfGone();
}

bool MonitorConsole::RunShell() {
  const bool watcherAsked = lastKeyFromWatcher_ && WatcherAttached();
  if (!watcherAsked && console_->Attached()) return console_->RunShell();
  if (!WatcherAttached()) return false;
  RunShellForWatcher();
  return true;
}

SameLine MonitorConsole::ReleaseIfUsing(int fd) { return console_->ReleaseIfUsing(fd); }

void MonitorConsole::Service() {
  AcceptWatchers();
  if (!WatcherAttached()) return;
  watcher_->Flush();
  // Keys are read as the door takes them, so a flood stays in the socket.
  if (!keys_.HasKey()) ReadWatcherKeys();
  DropWatcherIfGone();
}

void MonitorConsole::AcceptWatchers() {
  if (!socket_) return;
  for (int look = 0; look < kMaxAcceptsPerLook; ++look) {
    const int fd = socket_->Accept();
    if (fd < 0) return;
    DropWatcherIfGone();
    if (WatcherAttached()) {
      WatcherConnection refused(fd, 0);
      refused.Send(BusyNotice(nodeNumber_));
    } else {
      AttachWatcher(fd);
    }
  }
}

void MonitorConsole::AttachWatcher(int fd) {
  watcher_ = std::make_unique<WatcherConnection>(fd, options_.backlogLimit);
  keys_.Clear();
  // The first frame is the whole screen.
  ForgetWatcherScreen();
}

void MonitorConsole::ReadWatcherKeys() {
  std::string bytes;
  watcher_->Receive(bytes, kMaxKeyBytesPerRead);
  keys_.Feed(bytes);
}

void MonitorConsole::DropWatcherIfGone() {
  if (!watcher_ || watcher_->IsOpen()) return;
  watcher_.reset();
  keys_.Clear();
  lastKeyFromWatcher_ = false;
}

void MonitorConsole::RunShellForWatcher() {
  watcher_->Send(kClearForShell);
  PtyShell shell;
  if (shell.Start(options_.shell.empty() ? kDefaultShell : options_.shell, kShellRows,
                  kShellCols)) {
    RelayShellToWatcher(shell, *watcher_);
  } else {
    watcher_->Send("The shell could not be started.\r\n");
  }
  // A watcher that left hangs the shell up (the PtyShell's end); whoever
  // is attached next sees the whole screen again.
  DropWatcherIfGone();
  keys_.Clear();
  ForgetWatcherScreen();
}

void MonitorConsole::ForgetWatcherScreen() {
  renderer_.Forget();
  drawn_ = nullptr;
}

std::unique_ptr<ConsoleTerminal> AddSysopMonitor(std::unique_ptr<ConsoleTerminal> console,
                                                 const std::filesystem::path& gameDir,
                                                 const Environment& environment) {
  MonitorOptions options;
  options.shell = environment.Get("SHELL").value_or("");
  return std::make_unique<MonitorConsole>(std::move(console), gameDir, std::move(options));
}

}  // namespace soe
