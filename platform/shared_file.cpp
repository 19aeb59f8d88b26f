#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include "platform/ascii.h"
#include "platform/directory_entries.h"
#include "platform/posix_io.h"
#include "platform/run_time_error.h"
#include "platform/sibling_temp_files.h"

namespace soe {
namespace {

namespace fs = std::filesystem;
using posix::RetryOnInterrupt;

// A missing file inside a missing directory is "Path not found", not
// "File not found".
[[noreturn]] void ThrowOpenError(int errnum, const fs::path& path) {
  if (errnum == ENOENT) {
    std::error_code ec;
    const fs::path dir = path.parent_path();
    if (!dir.empty() && !fs::is_directory(dir, ec))
      throw RunTimeError(err::kPathNotFound, 0, path.string() + ": directory not found");
  }
  ThrowErrno(errnum, path.string());
}

int OpenFlags(SharedFile::Mode mode, SharedFile::Create create) {
  int flags = 0;
  switch (mode) {
    case SharedFile::Mode::kReadWrite:
      flags |= O_RDWR;
      break;
    case SharedFile::Mode::kReadOnly:
      flags |= O_RDONLY;
      break;
    case SharedFile::Mode::kAppend:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  if (create == SharedFile::Create::kYes) flags |= O_CREAT;
  return flags;
}

// The game's files are opened with O_NOFOLLOW (a link planted in a shared
// directory would steer the read or write to a file of the door's user)
// and O_NONBLOCK (a FIFO planted there would hold the open forever). What
// was opened must be a plain file, on which O_NONBLOCK changes nothing, so
// it stays. `opened` receives the file's status. -1 with errno when the
// open itself fails.
int OpenRegularFile(const fs::path& path, int flags, struct stat& opened) {
  const int fd = RetryOnInterrupt([&] {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  });
  // ENXIO: a FIFO nobody reads, or a socket; neither is a file.
  if (fd < 0 && errno == ENXIO)
    throw RunTimeError(err::kPathFileAccessError, 0, path.string() + ": not a regular file");
  if (fd < 0) return -1;
  int owned = fd;
  if (::fstat(owned, &opened) != 0) {
    const int statErrno = errno;
    posix::CloseQuietly(owned);
    ThrowErrno(statErrno, path.string());
  }
  if (!S_ISREG(opened.st_mode)) {
    posix::CloseQuietly(owned);
    throw RunTimeError(err::kPathFileAccessError, 0, path.string() + ": not a regular file");
  }
  return owned;
}

int OpenRegularFile(const fs::path& path, int flags) {
  struct stat opened {};
  return OpenRegularFile(path, flags, opened);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `fd` is still the file found at `path` (not renamed over, not
// deleted since it was opened).
// `held` is the status of the open file (a descriptor keeps its file, so
// one taken at the open serves).
bool StillAtPath(const struct stat& held, const fs::path& path) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, path.string());
  }
  return SameFile(held, named);
}

bool StillAtPath(int fd, const fs::path& path) {
  struct stat held {};
  if (::fstat(fd, &held) != 0) ThrowErrno(errno, path.string());
  return StillAtPath(held, path);
}

// The pauses between refused locks. Nodes that all pause alike retry in
// lockstep: after each pause all of them try at once, one gets the file
// and the rest pause again, so a crowd is let in one per pause and the last
// run out of retries. Instead the pauses start short and grow, each drawn
// at random around its length, within the same total wait as the fixed
// pauses would make (retries x pause). With no pause at all the retries
// are simply counted.
class LockBackoff {
 public:
  LockBackoff(const ShareRetry& retry, Clock& clock)
      : clock_(clock),
        budget_(retry.retries * std::max(0.0, retry.pauseSeconds)),
        retriesLeft_(retry.retries),
        longest_(std::min(kLongestPause, std::max(0.0, retry.pauseSeconds))),
        draw_(Seed(clock)) {}

  // Pauses before the next try; false when the wait is used up.
  bool Pause() {
    if (budget_ <= 0) return retriesLeft_-- > 0;
    const double left = budget_ - slept_;
    if (left <= 0) return false;
    next_ = std::min(longest_, next_ * 2);
    const double pause =
        std::min(left, next_ * std::uniform_real_distribution<double>(0.5, 1.5)(draw_));
    clock_.Sleep(pause);
    slept_ += pause;
    return true;
  }

 private:
  static constexpr double kFirstPause = 0.001;
  // Short enough that a lock given up is taken again within a fraction
  // of a log-in's own step, even with a crowd waiting.
  static constexpr double kLongestPause = 0.002;

  // Differs between nodes that start together: their clocks are read at
  // different nanoseconds, and their process numbers differ.
  static uint64_t Seed(const Clock& clock) {
    const double now = clock.Monotonic();
    uint64_t bits = 0;
    std::memcpy(&bits, &now, sizeof bits);
    return bits ^ (static_cast<uint64_t>(::getpid()) << 32);
  }

  Clock& clock_;
  double budget_;
  int retriesLeft_;
  double longest_;
  double next_ = kFirstPause / 2;
  double slept_ = 0;
  std::mt19937_64 draw_;
};

// Takes the flock on `fd`, pausing between refusals; false when the wait
// was used up.
bool LockWithRetry(int fd, SharedFile::Lock lock, const ShareRetry& retry, Clock& clock,
                   const fs::path& path) {
  const int op = (lock == SharedFile::Lock::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // Made only once a lock is refused: a lock taken at once, the usual
  // case, draws no random pauses.
  std::optional<LockBackoff> backoff;
  for (;;) {
    if (RetryOnInterrupt([&] { return ::flock(fd, op); }) == 0) return true;
    if (errno != EWOULDBLOCK) ThrowErrno(errno, path.string());
    if (!backoff) backoff.emplace(retry, clock);
    if (!backoff->Pause()) return false;
  }
}

fs::path DirectoryOf(const fs::path& path) {
  const fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Opens a new file beside `path` under a name nobody else uses; the mode
// follows the umask like any newly created file.
int CreateSibling(const fs::path& path, fs::path& tempPath) {
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath =
        DirectoryOf(path) / SiblingTempName(path.filename().string(), names() % 1000000000ULL);
    const int fd = RetryOnInterrupt([&] {
      return ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd >= 0) return fd;
    if (errno != EEXIST) ThrowOpenError(errno, tempPath);
  }
  ThrowErrno(EEXIST, tempPath.string());
}

// Writes `content` to a fresh sibling of `path`, synced to the disk, and
// hands back its name; `shape` adjusts owner and mode before the sync.
template <typename Shape>
fs::path WriteSibling(const fs::path& path, std::span<const uint8_t> content, Shape&& shape) {
  fs::path tempPath;
  int fd = CreateSibling(path, tempPath);
  const bool ok = posix::WriteFully(fd, content.data(), content.size()) && shape(fd) &&
                  RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
  const int savedErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(tempPath.c_str());
    ThrowErrno(ok ? errno : savedErrno, path.string());
  }
  return tempPath;
}

size_t ReadInto(int fd, int64_t offset, std::span<uint8_t> into, const fs::path& path) {
  size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = RetryOnInterrupt([&] {
      return ::pread(fd, into.data() + got, into.size() - got, offset + static_cast<off_t>(got));
    });
    if (n < 0) ThrowErrno(errno, path.string());
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

std::vector<uint8_t> ReadFrom(int fd, int64_t offset, size_t count, const fs::path& path) {
  std::vector<uint8_t> bytes(count);
  bytes.resize(ReadInto(fd, offset, bytes, path));
  return bytes;
}

// Reads into one buffer sized from the file's length (a full player file
// is then read without growing and copying the buffer on the way), and
// on past that length while the file still grows.
std::vector<uint8_t> ReadToEnd(int fd, const fs::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno(errno, path.string());
  constexpr size_t kGrowth = 65536;
  std::vector<uint8_t> all(static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1);
  size_t have = 0;
  for (;;) {
    const size_t got =
        ReadInto(fd, static_cast<int64_t>(have), std::span<uint8_t>(all).subspan(have), path);
    have += got;
    if (have < all.size()) break;
    all.resize(all.size() + kGrowth);
  }
  all.resize(have);
  return all;
}

// For file systems without hard links: O_EXCL still creates the file at
// most once, though a reader may see it before it is complete.
bool CreateExclusiveWithoutLink(const fs::path& path, std::span<const uint8_t> content) {
  int fd = RetryOnInterrupt([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  });
  if (fd < 0) {
    if (errno == EEXIST) return false;
    ThrowOpenError(errno, path);
  }
  const bool ok = posix::WriteFully(fd, content.data(), content.size());
  const int writeErrno = errno;
  posix::CloseQuietly(fd);
  if (!ok) ThrowErrno(writeErrno, path.string());
  return true;
}

bool AsciiEqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

std::optional<SharedFile::Identity> IdentityAt(const fs::path& path) {
  const std::optional<FileVersion> version = VersionAt(path);
  if (!version) return std::nullopt;
  return SharedFile::Identity{version->device, version->inode};
}

bool RemoveFileDurably(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, path.string());
  }
  SyncDirectory(DirectoryOf(path));
  return true;
}

SharedFile SharedFile::Open(const fs::path& path, Mode mode, Lock lock, Create create,
                            const ShareRetry& retry, Clock& clock) {
  const int flags = OpenFlags(mode, create);
  // Each pass either gets the file that is at the path now, or finds that
  // another process replaced it while we waited and tries again.
  for (int pass = 0; pass <= std::max(retry.retries, 1); ++pass) {
    struct stat opened {};
    const int fd = OpenRegularFile(path, flags, opened);
    if (fd < 0) ThrowOpenError(errno, path);
    SharedFile file(fd, path);
    if (!LockWithRetry(fd, lock, retry, clock, path))
      throw RunTimeError(err::kPermissionDenied, 0, path.string() + ": locked by another node");
    if (StillAtPath(opened, path)) return file;
  }
  throw RunTimeError(err::kPermissionDenied, 0, path.string() + ": replaced while opening");
}

bool SharedFile::CreateExclusive(const fs::path& path, std::span<const uint8_t> content) {
  // The content is complete before the name appears: link() fails when the
  // name exists, so the file is created at most once and never seen half
  // written.
  const fs::path tempPath = WriteSibling(path, content, [](int) { return true; });
  const int linked = ::link(tempPath.c_str(), path.c_str());
  const int linkErrno = errno;
  ::unlink(tempPath.c_str());
  if (linked == 0) {
    SyncDirectory(DirectoryOf(path));
    return true;
  }
  if (linkErrno == EEXIST) return false;
  if (linkErrno == EPERM || linkErrno == ENOTSUP || linkErrno == EOPNOTSUPP)
    return CreateExclusiveWithoutLink(path, content);
  ThrowErrno(linkErrno, path.string());
}

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    posix::CloseQuietly(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

SharedFile::~SharedFile() { posix::CloseQuietly(fd_); }

int64_t SharedFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, path_.string());
  return st.st_size;
}

SharedFile::Identity SharedFile::FileIdentity() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, path_.string());
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

FileVersion SharedFile::Version() const {
  const std::optional<FileVersion> version = VersionOfOpenFile(fd_);
  if (!version) ThrowErrno(errno, path_.string());
  return *version;
}

bool SharedFile::HasOtherNames() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, path_.string());
  return st.st_nlink > 1;
}

std::vector<uint8_t> SharedFile::ReadAt(int64_t offset, size_t count) const {
  return ReadFrom(fd_, offset, count, path_);
}

size_t SharedFile::ReadInto(int64_t offset, std::span<uint8_t> into) const {
  return soe::ReadInto(fd_, offset, into, path_);
}

std::vector<uint8_t> SharedFile::ReadAll() const { return ReadToEnd(fd_, path_); }

void SharedFile::WriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  const int64_t sizeBefore = Size();
  if (!posix::PwriteFully(fd_, bytes.data(), bytes.size(), offset)) FailGrowingWrite(sizeBefore);
}

void SharedFile::Append(std::span<const uint8_t> bytes) {
  // One write call (after the seek) so that a reader never sees part of
  // the appended text unless the system splits the write.
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) ThrowErrno(errno, path_.string());
  if (!posix::WriteFully(fd_, bytes.data(), bytes.size())) FailGrowingWrite(end);
}

// A full disk or a file-size limit lets a write through in part: the piece
// of a record or a message it added would shift or tear every later one,
// so the file is cut back to its old length before the error is raised.
void SharedFile::FailGrowingWrite(int64_t sizeBefore) {
  const int writeErrno = errno;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > sizeBefore)
    RetryOnInterrupt([&] { return ::ftruncate(fd_, sizeBefore); });
  ThrowErrno(writeErrno, path_.string());
}

void SharedFile::Truncate(int64_t length) {
  if (RetryOnInterrupt([&] { return ::ftruncate(fd_, length); }) != 0)
    ThrowErrno(errno, path_.string());
}

void SharedFile::Sync() {
  if (RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0) ThrowErrno(errno, path_.string());
}

void SharedFile::SyncData() {
  if (RetryOnInterrupt([&] { return ::fdatasync(fd_); }) != 0) ThrowErrno(errno, path_.string());
}

void SharedFile::StartWriteback() {
  // Unsupported or refused, it only leaves all of the writing to SyncData.
  (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool SharedFile::IsFileAt(const fs::path& path) const { return StillAtPath(fd_, path); }

void SharedFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // A failed close can be the first report of a failed write (NFS, quotas).
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno, path_.string());
}

void SharedFile::Unlock() {
  if (RetryOnInterrupt([&] { return ::flock(fd_, LOCK_UN); }) != 0)
    ThrowErrno(errno, path_.string());
}

void ReplaceFileContents(const fs::path& path, std::span<const uint8_t> content) {
  struct stat old {};
  const bool existed = ::lstat(path.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) ThrowErrno(errno, path.string());
  // The rename would not write through a link, but a link or a device in
  // the file's place is not the file the caller means to replace.
  if (existed && !S_ISREG(old.st_mode))
    throw RunTimeError(err::kPathFileAccessError, 0, path.string() + ": not a regular file");
  const fs::path tempPath = WriteSibling(path, content, [&](int fd) {
    if (!existed) return true;
    // The owner first: changing it may clear set-id bits that fchmod then
    // puts back. Only a privileged door may give a file away; others keep
    // their own ownership, which is no loss.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return false;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
  });
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(tempPath.c_str());
    ThrowErrno(renameErrno, path.string());
  }
  SyncDirectory(DirectoryOf(path));
}

bool OverwriteFileInPlace(const fs::path& path, std::span<const uint8_t> content) {
  int fd = OpenRegularFile(path, O_WRONLY);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    ThrowOpenError(errno, path);
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && st.st_nlink != 1) {
    posix::CloseQuietly(fd);
    return false;
  }
  const auto size = static_cast<off_t>(content.size());
  ok = ok && posix::PwriteFully(fd, content.data(), content.size(), 0) &&
       RetryOnInterrupt([&] { return ::ftruncate(fd, size); }) == 0 &&
       RetryOnInterrupt([&] { return ::fdatasync(fd); }) == 0;
  const int savedErrno = errno;
  if (::close(fd) != 0 && ok) ThrowErrno(errno, path.string());
  if (!ok) ThrowErrno(savedErrno, path.string());
  return true;
}

void WriteRecordInPlace(const fs::path& path, int64_t number, std::span<const uint8_t> record,
                        const ShareRetry& retry, Clock& clock) {
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); });
  if (fd < 0) ThrowOpenError(errno, path);
  int owned = fd;
  try {
    const auto size = static_cast<int64_t>(record.size());
    struct stat st {};
    if (::fstat(owned, &st) != 0) ThrowErrno(errno, path.string());
    if (number < 1 || size == 0 || number > st.st_size / size)
      throw RunTimeError(err::kBadRecordNumber, 0,
                         path.string() + ": record " + std::to_string(number));
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>((number - 1) * size);
    range.l_len = static_cast<off_t>(size);
    for (int attempt = 0;; ++attempt) {
      if (RetryOnInterrupt([&] { return ::fcntl(owned, F_OFD_SETLK, &range); }) == 0) break;
      if (errno != EAGAIN && errno != EACCES) ThrowErrno(errno, path.string());
      if (attempt >= retry.retries)
        throw RunTimeError(err::kPermissionDenied, 0, path.string() + ": record locked");
      clock.Sleep(retry.pauseSeconds);
    }
    if (!posix::PwriteFully(owned, record.data(), record.size(), range.l_start) ||
        RetryOnInterrupt([&] { return ::fdatasync(owned); }) != 0)
      ThrowErrno(errno, path.string());
    // Closing drops the lock.
    if (::close(owned) != 0 && errno != EINTR) {
      owned = -1;
      ThrowErrno(errno, path.string());
    }
  } catch (...) {
    posix::CloseQuietly(owned);
    throw;
  }
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path, Links links) {
  const int fd = links == Links::kFollow
                     ? RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); })
                     : OpenRegularFile(path, O_RDONLY);
  if (fd < 0) ThrowOpenError(errno, path);
  int owned = fd;
  try {
    std::vector<uint8_t> content = ReadToEnd(owned, path);
    posix::CloseQuietly(owned);
    return content;
  } catch (...) {
    posix::CloseQuietly(owned);
    throw;
  }
}

fs::path ResolveLinks(const fs::path& path) {
  fs::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) ThrowErrno(ec.value(), at.string());
    at = target.is_absolute() ? target : DirectoryOf(at) / target;
  }
  ThrowErrno(ELOOP, path.string());
}

fs::path ResolveCaseInsensitive(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec)) || path.filename().empty()) return path;
  const std::string wanted = path.filename().string();
  std::vector<std::string> matches;
  for (const auto& entry : fs::directory_iterator(DirectoryOf(path), ec)) {
    const std::string name = entry.path().filename().string();
    if (AsciiEqualIgnoringCase(name, wanted)) matches.push_back(name);
  }
  if (matches.empty()) return path;
  // Several spellings of one name: take the same one every time.
  std::sort(matches.begin(), matches.end());
  return path.parent_path() / matches.front();
}

bool PresenceLock::Acquire(const fs::path& path) {
  Release();
  // A lock file deleted and created again by someone else would leave us
  // holding a lock that nobody sees; take the lock on whatever is at the
  // path afterwards.
  for (int pass = 0; pass < 10; ++pass) {
    int fd = OpenRegularFile(path, O_RDWR | O_CREAT);
    if (fd < 0) ThrowOpenError(errno, path);
    if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
      const int lockErrno = errno;
      posix::CloseQuietly(fd);
      if (lockErrno == EWOULDBLOCK) return false;
      ThrowErrno(lockErrno, path.string());
    }
    if (StillAtPath(fd, path)) {
      fd_ = fd;
      return true;
    }
    posix::CloseQuietly(fd);
  }
  return false;
}

void PresenceLock::Release() { posix::CloseQuietly(fd_); }

bool PresenceLock::Label(std::string_view text) {
  if (fd_ < 0) return false;
  if (RetryOnInterrupt([&] { return ::ftruncate(fd_, 0); }) != 0) return false;
  return posix::PwriteFully(fd_, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
}

std::string PresenceLock::ReadLabel(const fs::path& path) {
  // Anyone may have put anything at the path: no link is followed, a FIFO
  // does not hold us up, and only a few bytes of a regular file are read.
  int fd = RetryOnInterrupt(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return {};
  std::string label;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[64];
    const ssize_t n = RetryOnInterrupt([&] { return ::pread(fd, buffer, sizeof buffer, 0); });
    if (n > 0) label.assign(buffer, static_cast<size_t>(n));
  }
  posix::CloseQuietly(fd);
  return label;
}

PresenceLock& PresenceLock::operator=(PresenceLock&& o) noexcept {
  if (this != &o) {
    Release();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

bool PresenceLock::IsHeldByAnyone(const fs::path& path) {
  // A fresh descriptor: a lock held through another descriptor, even one of
  // this process, refuses it.
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    ThrowOpenError(errno, path);
  }
  const int locked = RetryOnInterrupt([&] { return ::flock(fd, LOCK_SH | LOCK_NB); });
  const int lockErrno = errno;
  posix::CloseQuietly(fd);  // closing drops our probe lock
  if (locked == 0) return false;
  if (lockErrno == EWOULDBLOCK) return true;
  ThrowErrno(lockErrno, path.string());
}

}  // namespace soe
