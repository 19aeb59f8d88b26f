#pragma once
// Screen files kept for the call: a screen shown again while its file has
// the version it was read at comes from memory, without opening the file.
// A copy is kept only when its version can be trusted (a write in the same
// step of the file system's clock could hide behind fresh stamps), and the
// call is one process, so no copy outlives it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_version.h"

namespace soe {

class ScreenFileCache {
 public:
  // Screens are small; a larger file is read from the disk every time.
  static constexpr size_t kLargestCopy = 64 * 1024;
  static constexpr size_t kAllCopies = 256 * 1024;

  explicit ScreenFileCache(FileClock fileClock) : fileClock_(fileClock) {}

  // The copy of the file at `path` when `now`, the version just seen
  // there, is the one it was read at; else nothing (and a copy of another
  // version, or of a file no longer there, is dropped).
  const std::string* Held(const std::filesystem::path& path, const std::optional<FileVersion>& now);
  // The file clock now, to be read before the file's version is taken.
  int64_t Now() const { return fileClock_(); }
  // Keeps `bytes`, read from `path` at `version` after `readAt` on the
  // file clock, when the version can be trusted and the copy fits.
  void Keep(const std::filesystem::path& path, const FileVersion& version, int64_t readAt,
            std::string bytes);

 private:
  struct Copy {
    std::filesystem::path path;
    FileVersion version;
    std::string bytes;
  };
  std::vector<Copy>::iterator Find(const std::filesystem::path& path);
  void Drop(std::vector<Copy>::iterator copy);

  FileClock fileClock_;
  std::vector<Copy> copies_;  // oldest first
  size_t held_ = 0;           // bytes in all copies
};

}  // namespace soe
