#pragma once
// A program run as another local user (uid and gid 65534, no groups)
// through setpriv, as a hostile user of the BBS machine would run it.
// Tests that need one skip themselves, saying why, where the machine
// cannot switch to that user.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soe::test {

inline constexpr uid_t kOtherUid = 65534;

// Empty when another user's program can be run here; else why not.
std::optional<std::string> WhyNoOtherUser();

class OtherUserProgram {
 public:
  // Starts `argv` (found on PATH) as the other user; its standard error
  // is kept for WaitForError, its standard output is discarded.
  explicit OtherUserProgram(const std::vector<std::string>& argv);
  ~OtherUserProgram();  // a program still running is killed
  OtherUserProgram(const OtherUserProgram&) = delete;
  OtherUserProgram& operator=(const OtherUserProgram&) = delete;

  // Reads its standard error until `text` shows (or ten seconds pass).
  bool WaitForError(std::string_view text);
  // Its exit status once it has ended within ten seconds.
  std::optional<int> WaitForExit();

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  std::string error_;
};

}  // namespace soe::test
