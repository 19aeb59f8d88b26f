/*
 * Wraps the POSIX calls on names and sorts their errno values. For a rename, link or removal, an
 * entry that is not there is an ordinary result, and other failures are thrown with the path
 * concerned. The functions that open a directory close it again before they throw.
 */
#include "platform/directory_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_io.h"
#include "platform/run_time_error.h"

namespace soe {

namespace fs = std::filesystem;
using posix::RetryOnInterrupt;

void SyncDirectory(const fs::path& dir) {
  int fd =
      RetryOnInterrupt([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) ThrowErrno(errno, dir.string());
  const int synced = RetryOnInterrupt([&] { return ::fsync(fd); });
  // Kept before the close, which may set errno itself.
  const int syncErrno = errno;
  posix::CloseQuietly(fd);
  // Some file systems cannot sync a directory; their names are as durable
  // as they get.
  if (synced != 0 && syncErrno != EINVAL && syncErrno != ENOTSUP)
    ThrowErrno(syncErrno, dir.string());
}

bool RenameEntry(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // ENOENT can also mean that the directory of `to` is missing, so `from` is looked at before
  // answering false.
  if (errno == ENOENT && !EntryExists(from)) return false;
  ThrowErrno(errno, from.string());
}

bool LinkEntry(const fs::path& existing, const fs::path& name) {
  if (::link(existing.c_str(), name.c_str()) == 0) return true;
  if (errno == ENOENT && !EntryExists(existing)) return false;
  ThrowErrno(errno, name.string());
}

bool RemoveEntry(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno(errno, path.string());
}

void RemoveEntriesIn(const fs::path& dir, const std::vector<std::string>& names) {
  int fd =
      RetryOnInterrupt([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) ThrowErrno(errno, dir.string());
  for (const std::string& name : names) {
    if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    // Linux refuses to unlink a directory with EISDIR; this second try removes it only if it is
    // empty.
    if (errno == EISDIR && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0) continue;
    const int removeErrno = errno;
    posix::CloseQuietly(fd);
    ThrowErrno(removeErrno, (dir / name).string());
  }
  posix::CloseQuietly(fd);
}

bool EntryExists(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  // ENOTDIR means a parent in the path is a plain file, so nothing can be below it.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  ThrowErrno(errno, path.string());
}

}  // namespace soe
