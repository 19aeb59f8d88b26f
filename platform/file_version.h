#pragma once
// What a file's status says of its content, for copies kept in memory
// that must never outlive a change: which file it is, its length and its
// two change stamps. File systems stamp from a coarse clock (FAT in steps
// of two seconds), so a write in the same step as a read can leave the
// stamps as they were: a version seen while its stamps were that fresh
// tells nothing, and is not trusted.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace soe {

struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;  // content written
  int64_t changedNs = 0;   // status changed (a stamp set back shows here)
  bool operator==(const FileVersion&) const = default;

  static FileVersion Of(const struct stat& st);
};

// The version of the plain file at `path`, its last component not
// followed; nothing when there is no plain file there.
std::optional<FileVersion> VersionAt(const std::filesystem::path& path);

// The file system's clock, in nanoseconds since 1970.
using FileClock = int64_t (*)();
int64_t SystemFileClock();

// True when a version read at `readNs` on the file clock can be trusted:
// both its stamps lie further back than the coarsest stamp step, so that
// any later write gives the file another version.
bool SettledWhenRead(const FileVersion& version, int64_t readNs);

}  // namespace soe
