/*
 * Finds the nodes running in a game directory and opens stream connections to their Unix sockets,
 * for soewatch. Both entry points first learn the directory's owner, then hand each socket path to
 * Probe, which checks the file, connects, and checks the process at the other end. Connecting to
 * one node passes the open descriptor to the caller, while listing closes each connection at once
 * and keeps the node number. Refusals come back as finished messages, with notRunning setting
 * apart a node that is merely absent.
 */
#include "platform/monitor_client.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/monitor_socket.h"
#include "platform/posix_io.h"

namespace soe {
namespace {

constexpr int kHighestNode = 32767;  // the drop files' 16-bit node number

std::string Who(uid_t uid) {
  std::string who = "uid " + std::to_string(uid);
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  // getpwuid_r also returns 0 when the uid has no entry, leaving found null, so both tests are
  // needed. Without a name, or with an entry too big for the buffer, the number alone is reported.
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    who += std::string(" (") + found->pw_name + ")";
  return who;
}

std::string Reason(int error) { return std::generic_category().message(error); }

// Whom a node's socket may belong to: the game directory's owner and root.
struct Owners {
  uid_t gameOwner = 0;
  bool Trusted(uid_t uid) const { return uid == gameOwner || uid == 0; }
  std::string Describe() const {
    // With a root-owned directory the two accepted uids are the same, so root is named once.
    return gameOwner == 0 ? "root, who owns the game directory"
                          : "the game directory's owner (" + Who(gameOwner) + ") or root";
  }
};

std::optional<Owners> OwnersOf(const std::filesystem::path& gameDir, std::string& problem) {
  struct stat dir {};
  // stat follows a symbolic link, so a linked game directory is judged by the owner of the real
  // one.
  if (::stat(gameDir.c_str(), &dir) != 0) {
    problem =
        "soewatch: cannot look at the game directory " + gameDir.string() + ": " + Reason(errno);
    return std::nullopt;
  }
  return Owners{dir.st_uid};
}

std::string NotRunning(int nodeNumber, const std::filesystem::path& path) {
  return "soewatch: no game is running on node " + std::to_string(nodeNumber) +
         " (nothing answers at " + path.string() + ")";
}

// The socket at `path`, connected once its file and its listener have
// been found to be the node's; nothing is sent.
MonitorAttach Probe(const std::filesystem::path& path, int nodeNumber, const Owners& owners) {
  MonitorAttach result;
  struct stat file {};
  // lstat does not follow links: a symbolic link at this name fails the socket test below instead
  // of leading elsewhere.
  if (::lstat(path.c_str(), &file) != 0) {
    result.notRunning = errno == ENOENT;
    result.problem = result.notRunning
                         ? NotRunning(nodeNumber, path)
                         : "soewatch: cannot look at " + path.string() + ": " + Reason(errno);
    return result;
  }
  if (!S_ISSOCK(file.st_mode)) {
    result.problem = "soewatch: " + path.string() + " is not a node's socket; not attaching";
    return result;
  }
  if (!owners.Trusted(file.st_uid)) {
    result.problem = "soewatch: " + path.string() + " belongs to " + Who(file.st_uid) +
                     ", not to " + owners.Describe() + "; not attaching";
    return result;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating NUL must fit too, hence >=. On Linux sun_path holds 108 bytes, so a path of
  // 107 passes and the copy of size + 1 fills it exactly.
  if (path.native().size() >= sizeof address.sun_path) {
    result.problem = "soewatch: the path " + path.string() +
                     " is too long for a socket; use -d with a shorter one";
    return result;
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || posix::RetryOnInterrupt([&] {
                  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                }) != 0) {
    // Saved before the close, which may change errno.
    const int error = errno;
    posix::CloseQuietly(fd);
    // ECONNREFUSED is what a socket file left behind without a listener gives; ENOENT means the
    // file went away after lstat saw it.
    if (error == ENOENT || error == ECONNREFUSED) {
      result.notRunning = true;
      result.problem = NotRunning(nodeNumber, path);
    } else if (error == EACCES || error == EPERM) {
      result.problem = "soewatch: " + path.string() +
                       " belongs to another user; run soewatch as the game's owner";
    } else {
      result.problem = "soewatch: cannot attach to " + path.string() + ": " + Reason(error);
    }
    return result;
  }
  // The file may have been swapped since it was looked at: what counts is
  // who listens.
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, so the listener has no say in the uid reported.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    result.problem = "soewatch: cannot tell who listens at " + path.string() + ": " +
                     Reason(errno) + "; not attaching";
    posix::CloseQuietly(fd);
    return result;
  }
  if (!owners.Trusted(peer.uid)) {
    result.problem = "soewatch: the program listening at " + path.string() + " runs as " +
                     Who(peer.uid) + ", not as " + owners.Describe() + "; not attaching";
    posix::CloseQuietly(fd);
    return result;
  }
  // Set only after both owner checks have passed; from here the caller must close it.
  result.fd = fd;
  return result;
}

std::optional<int> NodeOfSocketName(const std::string& name) {
  constexpr std::string_view kPrefix = "node";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  int node = 0;
  const char* digits = name.data() + kPrefix.size();
  // from_chars accepts a minus sign and stops without error at the first non-digit, so the range
  // test and the comparison with the rebuilt name are both needed. A number of 40000 parses but
  // exceeds kHighestNode; one too large for int comes back as an error.
  const auto [end, error] = std::from_chars(digits, name.data() + name.size(), node);
  if (error != std::errc() || node < 0 || node > kHighestNode) return std::nullopt;
  // Exactly the name the node makes: no leading zeros, nothing after.
  if (MonitorSocketName(node) != name || end == digits) return std::nullopt;
  return node;
}

}  // namespace

MonitorAttach ConnectToMonitor(const std::filesystem::path& gameDir, int nodeNumber) {
  MonitorAttach result;
  const auto owners = OwnersOf(gameDir, result.problem);
  if (!owners) return result;
  return Probe(gameDir / MonitorSocketName(nodeNumber), nodeNumber, *owners);
}

MonitorListing ListMonitors(const std::filesystem::path& gameDir) {
  MonitorListing listing;
  const auto owners = OwnersOf(gameDir, listing.unreadable);
  if (!owners) return listing;
  std::error_code error;
  std::filesystem::directory_iterator entries(gameDir, error);
  if (error) {
    listing.unreadable =
        "soewatch: cannot read the game directory " + gameDir.string() + ": " + error.message();
    return listing;
  }
  for (const auto& entry : entries) {
    const auto node = NodeOfSocketName(entry.path().filename().string());
    if (!node) continue;
    // This makes a real connection, so each listing briefly connects to every node that answers.
    MonitorAttach probe = Probe(entry.path(), *node, *owners);
    if (probe.fd >= 0) {
      posix::CloseQuietly(probe.fd);
      listing.nodes.push_back(*node);
    } else if (!probe.notRunning) {
      // A node that has ended leaves nothing to say; anything else does.
      listing.problems.push_back(probe.problem);
    }
  }
  // Directory entries come in no particular order; sorting keeps the listing steady between runs.
  std::sort(listing.nodes.begin(), listing.nodes.end());
  std::sort(listing.problems.begin(), listing.problems.end());
  return listing;
}

}  // namespace soe
