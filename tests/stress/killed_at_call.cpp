/*
 * Forks a child that stops itself until the tracer takes it, counts its system calls and kills it
 * at a chosen one. The player file is then read back only after its lock is taken and the journal
 * dealt with.
 */
#include "tests/stress/killed_at_call.h"

#include <signal.h>
#include <unistd.h>

#include "game/records/change_journal.h"
#include "game/records/player_record.h"
#include "platform/shared_file.h"
#include "tests/stress/game_files.h"
#include "tests/stress/syscall_tracer.h"
#include "tests/support/test_clock.h"

namespace soe::stress {

Traced RunKilledAt(const std::function<void()>& work, int stopAt) {
  const pid_t child = ::fork();
  // The child leaves by _exit, so the test program's exit handlers and copied output buffers are
  // not run a second time.
  if (child == 0) {
    ::raise(SIGSTOP);  // for the tracer to take it
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int entered = 0;
  // Counting comes before comparing: stopAt 1 kills at the first call reported, and 0 never
  // matches.
  const TraceResult result = TraceSystemCalls(
      child, [&](pid_t) { return ++entered == stopAt ? AtCall::kKillBefore : AtCall::kGoOn; });
  if (!result.traced) return Traced::kNoTrace;
  return result.killed ? Traced::kKilled : Traced::kFinished;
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
