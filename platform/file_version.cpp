#include "platform/file_version.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

namespace soe {
namespace {

// FAT's two seconds, with room for a clock read a little before the stamp:
// what any file system not known here is taken to keep.
constexpr int64_t kCoarsestStampNs = 2'100'000'000;
// The file systems that the kernel stamps from its own coarse clock, which
// moves at least every 10 ms: two of its ticks.
constexpr int64_t kKernelClockStampNs = 20'000'000;

int64_t StampStep(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return kCoarsestStampNs;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return kKernelClockStampNs;
    default:
      return kCoarsestStampNs;
  }
}

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileVersion VersionOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

}  // namespace

std::optional<FileVersion> VersionAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return VersionOf(st);
}

std::optional<FileVersion> VersionOfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  FileVersion version = VersionOf(st);
  version.stampStepNs = StampStep(fd);
  return version;
}

int64_t SystemFileClock() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool SettledWhenRead(const FileVersion& version, int64_t readNs) {
  const int64_t step = version.stampStepNs > 0 ? version.stampStepNs : kCoarsestStampNs;
  return readNs - version.modifiedNs > step && readNs - version.changedNs > step;
}

}  // namespace soe
