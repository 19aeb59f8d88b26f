#pragma once
// A piece of work run in a child process under ptrace and killed (SIGKILL)
// at the entry of its `stopAt`-th system call, or left to run to its end.

#include <filesystem>
#include <functional>
#include <string>

namespace soe::stress {

enum class Traced { kKilled, kFinished, kNoTrace };

// kNoTrace when ptrace is not allowed here. `work` runs in the child; an
// exception there ends the child like any other end.
Traced RunKilledAt(const std::function<void()>& work, int stopAt);

// "player.dat" after a kill, as the next process to take its lock finds
// it: a journal the killed change left is completed (or dropped) first.
std::string PlayerFileAsNextSeen(const std::filesystem::path& gameDir);

}  // namespace soe::stress
