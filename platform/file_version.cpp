#include "platform/file_version.h"

#include <time.h>

namespace soe {
namespace {

// FAT's two seconds, with room for a clock read a little before the stamp.
constexpr int64_t kCoarsestStampNs = 2'100'000'000;

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

FileVersion FileVersion::Of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::optional<FileVersion> VersionAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileVersion::Of(st);
}

int64_t SystemFileClock() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool SettledWhenRead(const FileVersion& version, int64_t readNs) {
  return readNs - version.modifiedNs > kCoarsestStampNs &&
         readNs - version.changedNs > kCoarsestStampNs;
}

}  // namespace soe
