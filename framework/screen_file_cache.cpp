/*
 * Copies sit in a vector in the order they were kept, and held_ changes with every addition or
 * removal. A hit does not move a copy, so room is made by age, not by last use.
 */
#include "framework/screen_file_cache.h"

#include <algorithm>

namespace soe {

std::vector<ScreenFileCache::Copy>::iterator ScreenFileCache::Find(
    const std::filesystem::path& path) {
  return std::find_if(copies_.begin(), copies_.end(),
                      [&](const Copy& c) { return c.path == path; });
}

const std::string* ScreenFileCache::Held(const std::filesystem::path& path,
                                         const std::optional<FileVersion>& now) {
  const auto copy = Find(path);
  if (copy == copies_.end()) return nullptr;
  // The pointer is good only until the list next changes; an empty `now` matches no copy.
  if (now == copy->version) return &copy->bytes;
  Drop(copy);
  return nullptr;
}

void ScreenFileCache::Keep(const std::filesystem::path& path, const FileVersion& version,
                           int64_t readAt, std::string bytes) {
  if (const auto old = Find(path); old != copies_.end()) Drop(old);
  // The older copy is already gone, even when the new one is refused here.
  if (bytes.size() > kLargestCopy || !SettledWhenRead(version, readAt)) return;
  while (held_ + bytes.size() > kAllCopies) Drop(copies_.begin());
  held_ += bytes.size();
  copies_.push_back({path, version, std::move(bytes)});
}

void ScreenFileCache::Drop(std::vector<Copy>::iterator copy) {
  held_ -= copy->bytes.size();
  copies_.erase(copy);
}

}  // namespace soe
