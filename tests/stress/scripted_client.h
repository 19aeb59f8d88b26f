#pragma once
// One caller on a real `soe` process: the door is started with a socket
// named in DOOR32.SYS or with "/FD" on pipes for its standard input and
// output, everything it sends is drawn on an 80 x 25 LocalScreen, and the
// client waits, with poll() and a deadline, until the door waits for a key
// at a known prompt before it types.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/local_screen.h"

namespace soe::stress {

enum class LinkKind { kDoor32Socket, kStdioPipes };

struct NodeSetup {
  std::filesystem::path soePath;
  std::filesystem::path gameDir;
  // Holds the node's configuration and drop file, and the door's stderr.
  std::filesystem::path nodeDir;
  int node = 1;
  std::string userName;
  LinkKind link = LinkKind::kDoor32Socket;
  // RLIMIT_FSIZE of the door in bytes, with SIGXFSZ ignored: a full disk.
  std::optional<long> fileSizeLimit;
  // The door stops itself (SIGSTOP) right before its exec, for a tracer to
  // take it from its first system call on.
  bool stopBeforeExec = false;
};

// A place where the door waits for a key: `text` was drawn since the last
// key typed, and the door's input call put the cursor at `row`, `col`.
// With row 0 the input may sit anywhere, and `text` must then be the last
// text drawn (a yes/no question, whose key is read right after it).
struct Prompt {
  std::string text;
  int row = 0;
  int col = 0;
};

class ScriptedClient {
 public:
  static constexpr std::chrono::milliseconds kPromptTimeout{30000};

  explicit ScriptedClient(const NodeSetup& setup);
  ~ScriptedClient();  // a door still running is killed (SIGKILL) and reaped
  ScriptedClient(const ScriptedClient&) = delete;
  ScriptedClient& operator=(const ScriptedClient&) = delete;

  // The first of `prompts` the door waits at; nullopt when the door ended
  // or the deadline passed first.
  std::optional<size_t> WaitForAny(const std::vector<Prompt>& prompts,
                                   std::chrono::milliseconds timeout = kPromptTimeout);
  bool WaitFor(const Prompt& prompt, std::chrono::milliseconds timeout = kPromptTimeout);
  // Sends keys; what is drawn from here on counts as "seen" for the next wait.
  void Type(std::string_view keys);

  // The text drawn since the last key: printable bytes, cursor moves as
  // blanks or line ends, colour sequences dropped.
  const std::string& Seen() const { return seen_; }
  bool SeenHas(std::string_view text) const { return seen_.find(text) != std::string::npos; }
  const LocalScreen& screen() const { return screen_; }
  // Row `row` of the screen from `col`, trailing blanks removed.
  std::string ScreenText(int row, int col = 1) const;

  // Waits for the door to close its side of the line (it ended).
  bool WaitForHangUpByDoor(std::chrono::milliseconds timeout = kPromptTimeout);
  // The caller hangs up: our side of the line is closed.
  void HangUp();
  void Kill();  // SIGKILL
  // The door is killed (SIGKILL) right after the `keys`-th call of Type
  // has sent its keys, while it works on them.
  void KillAfterKeys(int keys) { killAfterKeys_ = keys; }
  // The exit status, 128 + signal for a killed door, -1 at the deadline.
  int WaitForExit(std::chrono::milliseconds timeout = kPromptTimeout);
  pid_t pid() const { return pid_; }
  // The caller's end of the line (a socket), for timing raw round trips.
  int LineDescriptor() const { return in_; }
  bool Running() const { return pid_ > 0 && !exited_; }
  // The last screen as text, for failure messages.
  std::string ScreenDump() const;

 private:
  void Start(const NodeSetup& setup);
  // Reads what is there, waiting at most until `deadline`; false at end of
  // the line.
  bool Pump(std::chrono::steady_clock::time_point deadline);
  void Absorb(std::string_view bytes);
  void Send(std::string_view bytes);
  // The caller's data bytes of what a socket link sent.
  std::string StripTelnet(std::string_view bytes);
  void AddSeen(unsigned char byte);
  void EndSequence(unsigned char final);
  // Where the door's input call put the cursor, when the last thing it
  // sent is the empty prompt every input call starts with.
  std::optional<std::pair<int, int>> InputMarker() const;
  bool Waits(const Prompt& prompt) const;

  pid_t pid_ = -1;
  int pidFd_ = -1;
  bool exited_ = false;
  int status_ = -1;
  int in_ = -1;   // from the door
  int out_ = -1;  // to the door
  bool socket_ = false;
  bool lineEnded_ = false;
  int killAfterKeys_ = 0;  // 0: never
  int keysTyped_ = 0;
  LocalScreen screen_;
  // Telnet commands in what a socket link sends: skipped.
  enum class Telnet { kData, kCommand, kOption, kSub, kSubCommand } telnet_ = Telnet::kData;
  std::string tail_;  // the last bytes received since the last key
  std::string seen_;  // see Seen()
  enum class Parse { kText, kEscape, kSequence } parse_ = Parse::kText;
  std::string params_;  // of the escape sequence being read
  std::string query_;   // the last bytes, to find a cursor query split across reads
};

}  // namespace soe::stress
