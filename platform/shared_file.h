#pragma once
// Shared data files: "opened in exclusive sharing mode" is an open followed
// by an exclusive flock, retried while refused, and a check that the locked
// file is still the one at its path (a rename or delete by another process
// may have replaced it meanwhile). Every descriptor is close-on-exec, and
// every file opened or replaced here must be a plain file reached without
// a symbolic link in its last component (error 75 otherwise).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_version.h"

namespace soe {

struct ShareRetry {
  int retries = 50;
  double pauseSeconds = 0.11;  // two ticks of the PC timer
};

class SharedFile {
 public:
  enum class Lock { kExclusive, kShared };
  enum class Mode { kReadWrite, kReadOnly, kAppend };
  enum class Create { kNo, kYes };

  // Throws RunTimeError: 53/76 when missing, 70 when the lock is refused
  // after every retry, and the errno mapping otherwise.
  static SharedFile Open(const std::filesystem::path& path, Mode mode, Lock lock, Create create,
                         const ShareRetry& retry, Clock& clock);
  // Creates the file only if it does not exist (O_EXCL); false when it did.
  static bool CreateExclusive(const std::filesystem::path& path, std::span<const uint8_t> content);

  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile();

  int64_t Size() const;
  // Which file this is (device and inode): it tells a file apart from one
  // that replaced it at the same path.
  struct Identity {
    uint64_t device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
  };
  Identity FileIdentity() const;
  // The open file's version: taken under a lock, it is what was read.
  FileVersion Version() const;
  // True when the file has names besides the one it was opened by (a
  // hard link to it).
  bool HasOtherNames() const;
  // Reads up to `count` bytes at `offset`; fewer at the end of the file.
  std::vector<uint8_t> ReadAt(int64_t offset, size_t count) const;
  // The same into a buffer the caller keeps (a scan over a large file
  // reuses one block); returns how many bytes were read.
  size_t ReadInto(int64_t offset, std::span<uint8_t> into) const;
  std::vector<uint8_t> ReadAll() const;
  // Writes all bytes at `offset` (looping on short writes). A write that
  // fails leaves the file no longer than it was.
  void WriteAt(int64_t offset, std::span<const uint8_t> bytes);
  // Appends all bytes in one write call where the system allows it; all
  // or nothing of them stays.
  void Append(std::span<const uint8_t> bytes);
  void Truncate(int64_t length);
  // Both throw RunTimeError (a disk error) when the system cannot get the
  // file to the disk.
  void Sync();
  // Flushes the bytes and what is needed to read them back (the size),
  // not the times: a write in place then costs no journal commit.
  void SyncData();
  // Starts writing the file's changed pages to the disk without waiting
  // (a hint: nothing is durable before SyncData), so that other work
  // overlaps the write a later SyncData waits for.
  void StartWriteback();
  void Close();
  // Lets go of the lock and keeps the file open, to sync what was written
  // while others already read it.
  void Unlock();
  bool IsOpen() const { return fd_ >= 0; }
  // True when the open file is the one found at `path` now (another name
  // of it, say); false when nothing or another file is there.
  bool IsFileAt(const std::filesystem::path& path) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  SharedFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  // Undoes what a failed write added past `sizeBefore`, then throws.
  [[noreturn]] void FailGrowingWrite(int64_t sizeBefore);
  int fd_ = -1;
  std::filesystem::path path_;
};

// Replaces `path` with `content` by writing a new file beside it and
// renaming it over the old one, keeping the old file's permission bits and,
// where allowed, its owner. A crash mid-way leaves the old file whole. A
// link or anything but a plain file at `path` is refused (error 75); a
// caller that means the file a link names resolves it first.
void ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> content);

// Writes `content` over the plain file at `path` where it lies, cuts it to
// that length and syncs it: no new file, no rename. A crash mid-way leaves
// a torn file, so this is for a change that a journal completes. False,
// with nothing written, when there is no file there or it has other names
// (hard links); a link or anything but a plain file is refused (error 75).
bool OverwriteFileInPlace(const std::filesystem::path& path, std::span<const uint8_t> content);

// The identity of the regular file at `path` (not following a link);
// nullopt when there is none.
std::optional<SharedFile::Identity> IdentityAt(const std::filesystem::path& path);

// Removes `path` and syncs its directory, so that the file cannot come back
// after a power loss. False when there was nothing to remove.
bool RemoveFileDurably(const std::filesystem::path& path);

// Writes `record` over record `number` (from 1) of a file of records of its
// size, in place: one write under an exclusive lock on that record's byte
// range, the fcntl lock programs sharing a user file take, retried as the
// shared files are. A program holding the file open keeps writing into the
// same file, and no other byte changes. The path may be a link. Error 63
// when the record is not wholly in the file, 70 when its range stays
// locked.
void WriteRecordInPlace(const std::filesystem::path& path, int64_t number,
                        std::span<const uint8_t> record, const ShareRetry& retry, Clock& clock);

// Whether a file may be reached through a symbolic link. The game's own
// files never are, and must be plain files: a link or a FIFO planted in a
// directory that others can write would steer a read or a write elsewhere
// (error 75). The BBS's files may be links: sysops link node directories.
enum class Links { kRefuse, kFollow };

// Reads a whole file without locking; throws RunTimeError when missing.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path, Links links = Links::kRefuse);

// The file a chain of symbolic links at `path` ends at (`path` itself when
// it is no link); the last one may name a file that does not exist yet.
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// Looks up `path`; when nothing is there, the last component is matched
// without regard to ASCII case in its directory. Returns `path` unchanged
// when nothing matches either.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& path);

// A held exclusive lock on a file that exists only to be locked (a
// player's presence in the game). The system drops it when the process
// ends, however it ends.
class PresenceLock {
 public:
  PresenceLock() = default;
  // Non-blocking; false when another process holds it.
  bool Acquire(const std::filesystem::path& path);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // Puts `text` in the held file in place of what it held, for those who
  // list the holders. False when it could not be written; the lock stays
  // held either way.
  bool Label(std::string_view text);
  ~PresenceLock() { Release(); }
  PresenceLock(PresenceLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  PresenceLock& operator=(PresenceLock&& o) noexcept;
  PresenceLock(const PresenceLock&) = delete;
  PresenceLock& operator=(const PresenceLock&) = delete;

  // True when some process holds the lock on `path` (a missing file is not
  // locked).
  static bool IsHeldByAnyone(const std::filesystem::path& path);
  // The first bytes (at most 64) of what a holder labelled `path` with;
  // empty when there is no label or no regular file to read.
  static std::string ReadLabel(const std::filesystem::path& path);

 private:
  int fd_ = -1;
};

}  // namespace soe
