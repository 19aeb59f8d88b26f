#pragma once
// The sysop's side of a node's monitor socket: finding the node, and
// making sure it is the node before a byte is sent. The socket file and
// the program listening on it must belong to the game directory's owner
// or to root; a name taken by anyone else is refused.

#include <filesystem>
#include <string>
#include <vector>

namespace soe {

struct MonitorAttach {
  int fd = -1;              // connected and close-on-exec; -1 when refused
  std::string problem;      // why not, as a line for the sysop
  bool notRunning = false;  // nothing answers: no node has the name now
};

// Connects to node `nodeNumber`'s monitor in `gameDir`.
MonitorAttach ConnectToMonitor(const std::filesystem::path& gameDir, int nodeNumber);

struct MonitorListing {
  std::vector<int> nodes;             // the nodes that can be attached to, in order
  std::vector<std::string> problems;  // names taken by others, and the like
  std::string unreadable;             // the directory itself cannot be read
};

// Looks at every node's socket in `gameDir` without sending a byte.
MonitorListing ListMonitors(const std::filesystem::path& gameDir);

}  // namespace soe
