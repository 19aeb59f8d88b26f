#include "tests/stress/killed_at_call.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/records/change_journal.h"
#include "game/records/player_record.h"
#include "platform/shared_file.h"
#include "tests/stress/game_files.h"
#include "tests/support/test_clock.h"

namespace soe::stress {

namespace {
constexpr int kNoTraceStatus = 99;
}  // namespace

Traced RunKilledAt(const std::function<void()>& work, int stopAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kNoTraceStatus);
    ::raise(SIGSTOP);
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) return Traced::kNoTrace;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entered = 0;
  bool inCall = false;
  int signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    signal = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) return Traced::kFinished;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // handed on to the child
      continue;
    }
    if (!inCall && ++entered == stopAt) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return Traced::kKilled;
    }
    inCall = !inCall;
  }
}

std::string PlayerFileAsNextSeen(const std::filesystem::path& gameDir) {
  test::TestClock clock;
  SharedFile file =
      SharedFile::Open(gameDir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                       SharedFile::Lock::kExclusive, SharedFile::Create::kYes, {}, clock);
  RecoverChanges(file, gameDir, {}, clock);
  file.Close();
  return ReadFileText(gameDir / kPlayerFileName);
}

}  // namespace soe::stress
