#pragma once
// What a file's status says of its content, for copies kept in memory
// that must never outlive a change: which file it is, its length and its
// two change stamps. File systems stamp from a coarse clock (FAT in steps
// of two seconds), so a write in the same step as a read can leave the
// stamps as they were: a version seen while its stamps were that fresh
// tells nothing, and is not trusted.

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
  // How coarse the stamps of the file's file system are; 0 when not known
  // (taken as the coarsest of all). Not part of what the version is.
  int64_t stampStepNs = 0;

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
};

// The version of the open file `fd`, its stamp step included; nothing
// when its status cannot be read.
std::optional<FileVersion> VersionOfOpenFile(int fd);

// The version of the plain file at `path`, its last component not
// followed; nothing when there is no plain file there.
std::optional<FileVersion> VersionAt(const std::filesystem::path& path);

// The file system's clock, in nanoseconds since 1970.
using FileClock = int64_t (*)();
int64_t SystemFileClock();

// True when a version read at `readNs` on the file clock can be trusted:
// both its stamps lie further back than its file system's stamp step, so
// that any later write gives the file another version.
bool SettledWhenRead(const FileVersion& version, int64_t readNs);

}  // namespace soe
