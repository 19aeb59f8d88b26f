#pragma once
// The hidden files a replace writes beside its target before renaming them
// over it: ".<name>.<host>-<pid>.<n>.tmp". A process killed between the
// two leaves one behind; the name tells whose it was, so a later process
// can remove it without touching one that is still being written.

#include <cstdint>
#include <filesystem>
#include <string>

namespace soe {

// The name of a new sibling of `target` (a file name, no directory) for
// this process; `unique` tells several apart.
std::string SiblingTempName(const std::string& target, uint64_t unique);

// Removes the sibling files in `dir` that no living process owns: one of
// this machine whose process has ended, and one of another machine (or of
// the old naming, without an owner) once it is older than a day, which no
// replace ever takes. Returns how many were removed; a file that cannot be
// removed is left for the next time.
int RemoveAbandonedSiblingTemps(const std::filesystem::path& dir);

}  // namespace soe
