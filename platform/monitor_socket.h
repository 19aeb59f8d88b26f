#pragma once
// The listening UNIX socket through which a node offers its local console
// to the sysop monitor: "node<N>.console" in the game directory, reachable
// only by the game's owner, removed when the node ends.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace soe {

// The socket's file name for node `nodeNumber`.
std::string MonitorSocketName(int nodeNumber);

class MonitorSocket {
 public:
  enum class State {
    kListening,
    kTakenByLiveNode,  // another running node answers on the same name
    kTakenByStranger,  // another user's socket has the name; it is left alone
    kNotASocket,       // something else has the name; it is left alone
    kFailed,           // no socket could be made (path too long, no right)
  };

  // Binds and listens at `path` with mode 0600. A socket left there by a
  // node that ended without removing it (nobody answers) is replaced.
  explicit MonitorSocket(std::filesystem::path path);
  // Closes the socket and removes its file, unless the name has meanwhile
  // been given to another socket.
  ~MonitorSocket();
  MonitorSocket(const MonitorSocket&) = delete;
  MonitorSocket& operator=(const MonitorSocket&) = delete;

  State state() const { return state_; }
  // kTakenByStranger: whose socket has the name.
  uid_t strangerUid() const { return strangerUid_; }
  const std::filesystem::path& path() const { return path_; }
  // The listening descriptor, or -1 when not listening.
  int Descriptor() const { return fd_; }
  // A waiting connection from the game's owner (or root), non-blocking and
  // closed on exec; -1 when none is waiting. Never waits. Connections from
  // anyone else are closed at once.
  int Accept();
  // What a wait that has just ended saw on the socket. When it saw nobody
  // knocking, the next look for a connection stands on that instead of a
  // poll of its own: whoever comes later is taken at the look after, and
  // wakes the next wait.
  void NoteWaitSaw(bool connectionWaiting) { nobodySeenWaiting_ = !connectionWaiting; }

 private:
  State Listen();
  // Binds a fresh socket; errno tells why when it returns -1.
  int BindFresh() const;
  // Whether a socket file at the path answers a connection; another
  // user's socket is not even connected to.
  State ProbeExisting();
  bool PeerIsOwner(int connection) const;
  bool ConnectionWaiting();
  void StopListening();
  void RemoveFileIfOurs() const;

  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  State state_ = State::kFailed;
  uid_t strangerUid_ = 0;
  bool nobodySeenWaiting_ = false;
};

}  // namespace soe
