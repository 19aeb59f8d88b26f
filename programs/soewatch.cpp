// soewatch: attaches the sysop's terminal to the console of a running
// node, through the node's socket in the game directory. The sysop sees
// the node's local screen with the status line and has every sysop key,
// the chat and the shell; detaching leaves the game running. Without a
// node number it lists the nodes it can attach to.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitor_client.h"
#include "platform/posix_io.h"
#include "platform/raw_mode.h"
#include "platform/signals.h"
#include "platform/watch_relay.h"

namespace {

// ParseNode refuses a higher number, so 32767 is taken and 32768 is not.
constexpr int kHighestNode = 32767;  // the drop files' 16-bit node number

constexpr const char* kUsage =
    "Usage: soewatch [-d GAMEDIR] N\n"
    "       soewatch [-d GAMEDIR]\n"
    "       soewatch --help\n"
    "\n"
    "Attaches this terminal to the local console of the game running on node N:\n"
    "its screen with the sysop's status line, and every sysop key (F3 F4 F5 F7\n"
    "F8 F9 F10, Home, the arrows, Alt-N, Alt-X), the chat and the shell.\n"
    "Without N, lists the nodes that can be attached to (status 1 when none).\n"
    "\n"
    "  -d GAMEDIR   the game directory holding node<N>.console (default: .)\n"
    "\n"
    "Press Ctrl-] to detach; the game goes on. Leaving a shell started with F5\n"
    "by detaching hangs that shell up. Only the game's owner (or root) can attach,\n"
    "and only one sysop at a time. soewatch attaches only to a socket that the\n"
    "game directory's owner (or root) made and listens on; any other is refused\n"
    "before a key is sent.\n";

struct WatchArguments {
  bool help = false;
  std::optional<int> node;  // none: list the nodes
  std::filesystem::path gameDir = ".";
};

// The whole text has to be one decimal number. from_chars skips no blanks and takes no plus sign,
// and the test of end refuses a number with a tail: "3" gives 3, while "3x", "+3" and an empty
// text give nothing. Zero passes.
std::optional<int> ParseNode(std::string_view text) {
  int node = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), node);
  if (error != std::errc() || end != text.data() + text.size() || node < 0 || node > kHighestNode)
    return std::nullopt;
  return node;
}

// Empty when the command line is not understood.
std::optional<WatchArguments> ParseArguments(const std::vector<std::string>& args) {
  WatchArguments parsed;
  // The branch order matters: the options are tried first, and what is left has to be a node
  // number. A "-d" in last place has no directory after it, so it falls through to ParseNode,
  // fails there and makes the command line invalid.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a bad argument later on still gives the usage error.
      parsed.help = true;
    } else if (arg == "-d" && i + 1 < args.size()) {
      parsed.gameDir = args[++i];
    } else if (const auto node = ParseNode(arg); node && !parsed.node) {
      // A second number finds parsed.node set and is refused: "3 4" is an error, not node 4.
      parsed.node = node;
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

// The nodes go to standard output and the problems to standard error. A directory that cannot be
// read ends the listing, but single problems do not. Status 1 also stands for an empty list.
int ListNodes(const WatchArguments& args) {
  const soe::MonitorListing listing = soe::ListMonitors(args.gameDir);
  if (!listing.unreadable.empty()) {
    std::fprintf(stderr, "%s\n", listing.unreadable.c_str());
    return 1;
  }
  for (const auto& problem : listing.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  if (listing.nodes.empty()) {
    std::printf("soewatch: no node is running in %s\n", args.gameDir.c_str());
    return 1;
  }
  std::printf("Nodes running in %s (attach with soewatch N):\n", args.gameDir.c_str());
  for (int node : listing.nodes) std::printf("  %d\n", node);
  return 0;
}

// Needs args.node to be set, which main checks. The terminal test and the connection come before
// raw mode, so their messages print on a terminal still in its normal state.
int Watch(const WatchArguments& args) {
  const int node = *args.node;
  if (!::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "soewatch: standard input is not a terminal\n");
    return 1;
  }
  soe::MonitorAttach attach = soe::ConnectToMonitor(args.gameDir, node);
  if (attach.fd < 0) {
    std::fprintf(stderr, "%s\n", attach.problem.c_str());
    return 1;
  }
  soe::HangupSignals::Install();
  soe::WatchRelay relay(STDIN_FILENO, STDOUT_FILENO, attach.fd);
  soe::WatchRelay::Ending ending;
  {
    // The inner block ends the life of raw before anything is printed below, so the messages come
    // after its destructor has run.
    soe::RawTerminal raw(STDIN_FILENO, true);
    if (!raw.ok()) {
      // attach.fd is a plain descriptor that WatchRelay does not close, so this early return has
      // to close it as the normal path does.
      soe::posix::CloseQuietly(attach.fd);
      std::fprintf(stderr, "soewatch: the terminal cannot be put in raw mode\n");
      return 1;
    }
    ending = relay.Run();
  }
  soe::posix::CloseQuietly(attach.fd);
  // Looked at before the ending: a node that answered with text gave no screen, and its text says
  // more than the line about a node that is gone.
  if (!relay.notice().empty()) {
    std::fprintf(stderr, "%s", relay.notice().c_str());
    return 1;
  }
  if (ending == soe::WatchRelay::Ending::kNodeClosed) {
    std::printf("soewatch: node %d is gone: its call has ended (or this terminal fell behind).\n",
                node);
  } else {
    // Reached for kDetached and for kSignal alike.
    std::printf("soewatch: detached from node %d; the game goes on.\n", node);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Status 2 is kept for a command line that was not understood; Watch and ListNodes return 0 or
  // 1.
  return args->node ? Watch(*args) : ListNodes(*args);
}
