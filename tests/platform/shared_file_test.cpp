/*
 * Exercises the file layer the nodes share: locked opens with retries, writes in place and by
 * replacement, presence locks, name lookup and the refusal of anything that is not a plain file.
 * The nodes are played inside one process: one handle holds a lock while another call waits for it
 * on a PausingClock, whose onPause hook is the moment the other node acts. This works only with
 * locks that belong to the open file, since classic POSIX record locks never clash within a
 * process. Failures are told apart by error number, and results are mostly read back through the
 * path, as another node would see them.
 */
#include "platform/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "tests/support/error_number.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe {
namespace {

namespace fs = std::filesystem;
using test::ErrorNumberOf;
using test::ScratchDir;
using test::TestClock;

// A test clock that lets another "node" act during each pause.
class PausingClock : public TestClock {
 public:
  // The pause is counted and recorded before the hook runs, so onPause gets 1 for the first pause.
  // The hook finishes inside Sleep, so what it does is in place before the waiter tries again.
  void Sleep(double seconds) override {
    TestClock::Sleep(seconds);
    ++pauses;
    lengths.push_back(seconds);
    if (onPause) onPause(pauses);
  }
  int pauses = 0;
  std::vector<double> lengths;
  std::function<void(int)> onPause;
};

// The span only points into the string. A temporary lives to the end of the full expression, which
// covers passing Bytes("x") to a call, but a span kept in a variable would dangle.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

SharedFile OpenExclusive(const fs::path& path, Clock& clock, ShareRetry retry = {},
                         SharedFile::Create create = SharedFile::Create::kNo) {
  return SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive, create,
                          retry, clock);
}

// Every descriptor of this process that names `path` is close-on-exec.
bool AllDescriptorsCloseOnExec(const fs::path& path, int& found) {
  // The count lets the caller tell "all are close-on-exec" from "none was found", for which the
  // result is true as well.
  found = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // With an error code, a descriptor that is gone by now gives an empty path, which matches
    // nothing, where the other overload would throw.
    if (fs::read_symlink(entry.path(), ec) != path) continue;
    ++found;
    const int fd = std::stoi(entry.path().filename().string());
    if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) return false;
  }
  return true;
}

class SharedFileTest : public ::testing::Test {
 protected:
  // Must stay declared before data, whose initialiser uses it.
  ScratchDir dir;
  PausingClock clock;
  fs::path data = dir / "player.dat";
  void SetUp() override { dir.Write("player.dat", "old record"); }
};

// The wait is as long as 50 pauses of two ticks, but made of short pauses
// of random length, so that nodes waiting together do not retry in step.
TEST_F(SharedFileTest, RefusedLockIsRetriedWithPausesThenPermissionDenied) {
  SharedFile holder = OpenExclusive(data, clock);
  // The first handle stays open throughout, so the second runs through its whole allowance: 50 *
  // 0.11 = 5.5 seconds.
  const int number = ErrorNumberOf([&] { OpenExclusive(data, clock, {50, 0.11}); });
  EXPECT_EQ(number, 70);
  EXPECT_NEAR(clock.slept(), 50 * 0.11, 1e-9);
  // An ASSERT, because front(), max_element and begin() + 10 below need that many entries. With no
  // pause above 0.03, 5.5 seconds take at least 184 of them.
  ASSERT_GT(clock.pauses, 50);
  EXPECT_LT(clock.lengths.front(), 0.002);
  EXPECT_LE(*std::max_element(clock.lengths.begin(), clock.lengths.end()), 0.03);
  const std::set<double> distinct(clock.lengths.begin() + 10, clock.lengths.end());
  // Pauses of one fixed length would leave a single value in the set.
  EXPECT_GT(distinct.size(), 10u);
}

TEST_F(SharedFileTest, LockReleasedDuringTheRetriesIsGranted) {
  std::optional<SharedFile> holder(OpenExclusive(data, clock));
  clock.onPause = [&](int pauses) {
    if (pauses == 3) holder->Close();
  };
  SharedFile second = OpenExclusive(data, clock, {50, 0.11});
  // Exactly 3: the attempt right after the release succeeds, with no further sleep.
  EXPECT_EQ(clock.pauses, 3);
  EXPECT_EQ(Text(second.ReadAll()), "old record");
}

TEST_F(SharedFileTest, SharedLocksCoexistAndKeepTheExclusiveOut) {
  auto openShared = [&] {
    return SharedFile::Open(data, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                            SharedFile::Create::kNo, {2, 0.1}, clock);
  };
  // Both handles must stay alive to the end, as their shared locks are what refuses the exclusive
  // open below. The pause count is checked before that open, which does sleep.
  SharedFile a = openShared();
  SharedFile b = openShared();
  EXPECT_EQ(clock.pauses, 0);
  EXPECT_EQ(ErrorNumberOf([&] { OpenExclusive(data, clock, {2, 0.1}); }), 70);
}

TEST_F(SharedFileTest, FileRenamedOverWhileWaitingIsOpenedAgain) {
  std::optional<SharedFile> holder(OpenExclusive(data, clock));
  clock.onPause = [&](int pauses) {
    if (pauses != 2) return;
    // The other node writes a new file beside the old one, renames it over
    // the path and lets go of the old one.
    dir.Write("player.new", "new record");
    fs::rename(dir / "player.new", data);
    holder->Close();
  };
  SharedFile opened = OpenExclusive(data, clock);
  // A lock on the old file would be of no use, as that file no longer has a name. The new text
  // shows that the handle belongs to what the path names now, and the write below confirms it from
  // the other side.
  EXPECT_EQ(Text(opened.ReadAll()), "new record");
  opened.WriteAt(0, Bytes("NEW"));
  EXPECT_EQ(dir.Read("player.dat"), "NEW record");
}

TEST_F(SharedFileTest, FileDeletedWhileWaitingIsCreatedOnlyWhereAsked) {
  for (const auto create : {SharedFile::Create::kYes, SharedFile::Create::kNo}) {
    dir.Write("player.dat", "old record");
    std::optional<SharedFile> holder(OpenExclusive(data, clock));
    // The holder had the lock before the file went, so the waiter meets the loss in the middle of
    // its wait, not at its first look.
    clock.onPause = [&](int) {
      fs::remove(data);
      holder->Close();
    };
    if (create == SharedFile::Create::kYes) {
      SharedFile opened = OpenExclusive(data, clock, {}, create);
      // Size 0 tells the new file from the deleted one, which held 10 bytes.
      EXPECT_EQ(opened.Size(), 0);
      opened.Append(Bytes("fresh"));
      EXPECT_EQ(dir.Read("player.dat"), "fresh");
    } else {
      EXPECT_EQ(ErrorNumberOf([&] { OpenExclusive(data, clock, {}, create); }), 53);
    }
  }
}

TEST_F(SharedFileTest, MissingFileAndMissingDirectoryHaveTheirOwnNumbers) {
  EXPECT_EQ(ErrorNumberOf([&] { OpenExclusive(dir / "knights.dat", clock); }), 53);
  // Here the MAIL directory itself is missing, which gives 76 where a missing file in an existing
  // directory gives 53.
  EXPECT_EQ(ErrorNumberOf([&] { OpenExclusive(dir / "MAIL" / "m1.dat", clock); }), 76);
  EXPECT_EQ(ErrorNumberOf([&] { ReadWholeFile(dir / "knights.dat"); }), 53);
}

TEST_F(SharedFileTest, ReadsWritesAndAppendsAtTheGivenPlaces) {
  SharedFile file = OpenExclusive(data, clock);
  // The 10 bytes "old record" become "old RECORD", and the append makes them 15. A read of 100 at
  // 10 therefore returns the 5 bytes of "+tail", and one at 100 returns nothing instead of
  // failing.
  file.WriteAt(4, Bytes("RECORD"));
  file.Append(Bytes("+tail"));
  EXPECT_EQ(Text(file.ReadAt(4, 6)), "RECORD");
  EXPECT_EQ(Text(file.ReadAt(10, 100)), "+tail");  // short at the end
  EXPECT_TRUE(file.ReadAt(100, 5).empty());
  file.Truncate(3);
  EXPECT_EQ(file.Size(), 3);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(dir.Read("player.dat"), "old");
}

TEST_F(SharedFileTest, AppendModeAddsAtTheEnd) {
  SharedFile file =
      SharedFile::Open(dir / "m7.dat", SharedFile::Mode::kAppend, SharedFile::Lock::kExclusive,
                       SharedFile::Create::kYes, {}, clock);
  file.Append(Bytes("line 1\r\n"));
  file.Append(Bytes("line 2\r\n"));
  file.Close();
  EXPECT_EQ(dir.Read("m7.dat"), "line 1\r\nline 2\r\n");
}

TEST_F(SharedFileTest, EveryDescriptorIsCloseOnExec) {
  // A program started by this process would inherit a descriptor without the flag and keep the
  // file open, with any lock tied to that open, after this process had closed its own.
  SharedFile file = OpenExclusive(data, clock);
  PresenceLock presence;
  ASSERT_TRUE(presence.Acquire(dir / "ONLINE.7"));
  int found = 0;
  EXPECT_TRUE(AllDescriptorsCloseOnExec(data, found));
  // Exactly one, so the open left no second descriptor of the file behind.
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(AllDescriptorsCloseOnExec(dir / "ONLINE.7", found));
  EXPECT_EQ(found, 1);
}

TEST_F(SharedFileTest, CreateExclusiveCreatesOnce) {
  EXPECT_TRUE(SharedFile::CreateExclusive(dir / "umn.dat", Bytes("first")));
  EXPECT_FALSE(SharedFile::CreateExclusive(dir / "umn.dat", Bytes("second")));
  EXPECT_EQ(dir.Read("umn.dat"), "first");
  // The two entries are player.dat from SetUp and umn.dat; a leftover temporary file would make a
  // third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(ReplaceFileContents, KeepsModeBitsAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  // Longer than the new text, so an old tail left behind would show.
  dir.Write("DOOR.SYS", "old contents that are longer");
  ASSERT_EQ(chmod((dir / "DOOR.SYS").c_str(), 0640), 0);
  ReplaceFileContents(dir / "DOOR.SYS", Bytes("new"));
  EXPECT_EQ(dir.Read("DOOR.SYS"), "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "DOOR.SYS").c_str(), &st), 0);
  // The mask takes in the set-id and sticky bits too, so the new file may not gain any of them.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, CreatesAFileThatWasNotThere) {
  ScratchDir dir;
  ReplaceFileContents(dir / "DOOR.SYS", Bytes("made"));
  EXPECT_EQ(dir.Read("DOOR.SYS"), "made");
}

// In place means the same file, shorter or longer; a file that is not
// there, or that has another name, is left to a replace.
TEST(OverwriteFileInPlace, WritesTheSameFileAndLeavesOthersToAReplace) {
  ScratchDir dir;
  dir.Write("maint.day", "12-24-2026 0123ABCD\r\n and more");
  // Taken before the write, because putting a new file under the name would change the identity
  // even if the contents came out right.
  const auto before = IdentityAt(dir / "maint.day");
  EXPECT_TRUE(OverwriteFileInPlace(dir / "maint.day", Bytes("12-25-2026 89ABCDEF\r\n")));
  // The old text was longer, so this also shows that its tail was cut off.
  EXPECT_EQ(dir.Read("maint.day"), "12-25-2026 89ABCDEF\r\n");
  EXPECT_EQ(IdentityAt(dir / "maint.day"), before);

  EXPECT_FALSE(OverwriteFileInPlace(dir / "missing", Bytes("x")));
  EXPECT_FALSE(dir.Exists("missing"));

  dir.Write("secret", "the door user's own file");
  // Two names for one file: a write through "linked" would change "secret" as well, so a second
  // name is enough to refuse.
  fs::create_hard_link(dir / "secret", dir / "linked");
  EXPECT_FALSE(OverwriteFileInPlace(dir / "linked", Bytes("x")));
  EXPECT_EQ(dir.Read("secret"), "the door user's own file");
}

TEST(ResolveCaseInsensitive, FindsTheOtherSpellingOnlyWhenTheNameIsMissing) {
  ScratchDir dir;
  dir.Write("door.sys", "x");
  dir.Write("Exact.Sys", "x");
  // An exact name is returned as it is, and another spelling is taken when the exact one is
  // missing. With no match, or no such directory, the path comes back as asked and nothing is
  // thrown, so the caller's own open reports the failure.
  EXPECT_EQ(ResolveCaseInsensitive(dir / "DOOR.SYS"), dir / "door.sys");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "Exact.Sys"), dir / "Exact.Sys");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "DORINFO1.DEF"), dir / "DORINFO1.DEF");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "nodir" / "door.sys"), dir / "nodir" / "door.sys");
}

TEST(PresenceLock, OneHolderAtATimeAndVisibleToOthers) {
  ScratchDir dir;
  const fs::path path = dir / "ONLINE.3";
  // The file does not exist yet, which counts as not held and is no error.
  EXPECT_FALSE(PresenceLock::IsHeldByAnyone(path));
  PresenceLock first;
  ASSERT_TRUE(first.Acquire(path));
  EXPECT_TRUE(PresenceLock::IsHeldByAnyone(path));
  PresenceLock second;
  EXPECT_FALSE(second.Acquire(path));
  EXPECT_FALSE(second.Held());
  // The lock goes along with the move: it is still held afterwards, and releasing the new owner is
  // what frees it.
  PresenceLock moved = std::move(first);
  EXPECT_TRUE(PresenceLock::IsHeldByAnyone(path));
  moved.Release();
  EXPECT_FALSE(PresenceLock::IsHeldByAnyone(path));
  // An object whose earlier Acquire was refused can be used again.
  EXPECT_TRUE(second.Acquire(path));
}

// What another user may plant in a directory the game shares: a link to a
// file of the door's user, a link to a place where a file would be made, a
// FIFO, a directory. Every way the game reads, writes, creates, replaces or
// locks one of its files refuses each of them with error 75, and nothing is
// read from the link's file or written to it.
TEST(PlantedFiles, EveryGameFileAccessRefusesLinksAndOtherNonFiles) {
  ScratchDir dir;
  TestClock clock;
  dir.Write("secret", "the door user's own file");
  const fs::path secret = dir / "secret";
  // Never created by the test. An open that creates and follows the dangling link would make it,
  // so its absence is checked after each access.
  const fs::path elsewhere = dir / "made-elsewhere";
  const fs::path planted = dir / "m1.dat";
  auto plantLink = [&] { fs::create_symlink(secret, planted); };
  auto plantDangling = [&] { fs::create_symlink(elsewhere, planted); };
  // Opening a FIFO normally blocks until the other end is opened, so an access that did not refuse
  // it could hang the test instead of failing it.
  auto plantFifo = [&] { ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0); };
  auto plantDirectory = [&] { fs::create_directory(planted); };
  const std::vector<std::pair<const char*, std::function<void()>>> plants = {
      {"link", plantLink},
      {"dangling link", plantDangling},
      {"fifo", plantFifo},
      {"directory", plantDirectory}};
  using Mode = SharedFile::Mode;
  using Create = SharedFile::Create;
  auto open = [&](Mode mode, Create create) {
    // Mode and create are copied because they are parameters of the outer lambda and gone when the
    // returned one runs; the path and the clock outlive it and are held by reference.
    return [&, mode, create] {
      SharedFile file =
          SharedFile::Open(planted, mode, SharedFile::Lock::kExclusive, create, {1, 0.1}, clock);
      // Reached only if the open was not refused; the write would then show up in the checks on
      // the linked files.
      if (mode != Mode::kReadOnly) file.Append(Bytes("written"));
    };
  };
  const std::vector<std::pair<const char*, std::function<void()>>> accesses = {
      {"open to read", open(Mode::kReadOnly, Create::kNo)},
      {"open to append, creating", open(Mode::kAppend, Create::kYes)},
      {"open to read and write, creating", open(Mode::kReadWrite, Create::kYes)},
      {"read whole", [&] { ReadWholeFile(planted); }},
      {"replace", [&] { ReplaceFileContents(planted, Bytes("replaced")); }},
      {"overwrite in place", [&] { OverwriteFileInPlace(planted, Bytes("overwritten")); }},
      {"presence lock", [&] { PresenceLock().Acquire(planted); }},
      {"presence probe", [&] { PresenceLock::IsHeldByAnyone(planted); }},
  };
  for (const auto& [plantName, plant] : plants) {
    for (const auto& [accessName, access] : accesses) {
      SCOPED_TRACE(std::string(plantName) + ", " + accessName);
      // Planted afresh for each of the 4 * 8 = 32 pairs, since the loop removes it at the end and
      // one access must not affect the next.
      plant();
      EXPECT_EQ(ErrorNumberOf(access), 75);
      EXPECT_EQ(dir.Read("secret"), "the door user's own file");
      EXPECT_FALSE(fs::exists(elsewhere));
      // The planted thing is still what was planted.
      EXPECT_EQ(fs::is_symlink(planted), std::string(plantName).find("link") != std::string::npos);
      // Removes the link itself, not what it points to, and also takes an empty directory.
      fs::remove(planted);
    }
  }
}

TEST(ResolveLinks, FollowsAChainToItsEndEvenWhenTheEndIsMissing) {
  ScratchDir dir;
  fs::create_directory(dir / "bbs");
  dir.Write("bbs/DOOR.SYS", "x");
  // A relative target counts from the link's own directory, not from the working directory. From
  // "second" the way is an absolute link to "first", then this relative one to the file.
  fs::create_symlink("bbs/DOOR.SYS", dir / "first");
  fs::create_symlink(dir / "first", dir / "second");
  fs::create_symlink("bbs/gone", dir / "dangling");
  EXPECT_EQ(ResolveLinks(dir / "second"), dir / "bbs/DOOR.SYS");
  EXPECT_EQ(ResolveLinks(dir / "bbs/DOOR.SYS"), dir / "bbs/DOOR.SYS");
  EXPECT_EQ(ResolveLinks(dir / "dangling"), dir / "bbs/gone");
  // A link to itself has no end, so it must give an error instead of an endless walk; 75 is also
  // the number for ELOOP.
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(ErrorNumberOf([&] { ResolveLinks(dir / "loop"); }), 75);
}

// Another program of the BBS holds a range lock of its own: every byte
// range lock, of this process or another, is seen.
class RangeLockHolder {
 public:
  RangeLockHolder(const fs::path& path, off_t start, off_t length) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The braces zero the whole struct, which matters for l_pid: Linux refuses an
    // open-file-description lock unless it is 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    // The lock belongs to this open, so it also stands against other opens in the same process.
    // The call does not wait; a refusal shows only in locked(), which the tests must check.
    locked_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &range) == 0;
  }
  ~RangeLockHolder() { Release(); }
  void Release() {
    // Closing the sole descriptor drops the lock. Setting -1 afterwards keeps the destructor from
    // closing a number that may have been given out again.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

TEST(WriteRecordInPlace, WritesOnlyThatRecordIntoTheSameFileThatOthersHoldOpen) {
  ScratchDir dir;
  dir.Write("USERS",
            "aaaa"
            "bbbb"
            "cccc"
            "dd");
  const fs::path users = dir / "USERS";
  struct stat before {};
  ASSERT_EQ(::stat(users.c_str(), &before), 0);
  // A BBS node holding the file open reads what the door wrote through its
  // own descriptor.
  const int held = ::open(users.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  PausingClock clock;
  // Records count from 1 and are as long as the bytes given, so record 2 starts at (2 - 1) * 4 = 4
  // and covers bytes 4 to 7.
  WriteRecordInPlace(users, 2, Bytes("BBBB"), {}, clock);
  char seen[15] = {};
  ASSERT_EQ(::pread(held, seen, 14, 0), 14);
  ::close(held);
  EXPECT_EQ(std::string(seen, 14), "aaaaBBBBccccdd");
  struct stat after {};
  ASSERT_EQ(::stat(users.c_str(), &after), 0);
  // The same inode, so a node that had the file open before the write goes on seeing the current
  // file.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(clock.pauses, 0);

  // A record not wholly in the file is error 63 and nothing changes.
  for (const int64_t number : {0, 4, 5})
    EXPECT_EQ(ErrorNumberOf([&] { WriteRecordInPlace(users, number, Bytes("XXXX"), {}, clock); }),
              63);
  EXPECT_EQ(dir.Read("USERS"), "aaaaBBBBccccdd");
}

TEST(WriteRecordInPlace, WaitsForTheRecordsLockAndGivesUpAfterTheRetries) {
  ScratchDir dir;
  dir.Write("USERS", "aaaabbbbcccc");
  const fs::path users = dir / "USERS";
  {
    // A lock on another record does not stand in the way.
    RangeLockHolder other(users, 0, 4);
    ASSERT_TRUE(other.locked());
    PausingClock clock;
    WriteRecordInPlace(users, 2, Bytes("BBBB"), {3, 0.1}, clock);
    EXPECT_EQ(clock.pauses, 0);
  }
  {
    // Bytes 4 to 7, exactly those of record 2.
    RangeLockHolder same(users, 4, 4);
    ASSERT_TRUE(same.locked());
    PausingClock clock;
    EXPECT_EQ(ErrorNumberOf([&] {
                WriteRecordInPlace(users, 2, Bytes("2222"), {3, 0.1}, clock);
              }),
              70);
    // One pause for each of the three retries, then error 70 with the record untouched.
    EXPECT_EQ(clock.pauses, 3);
    EXPECT_EQ(dir.Read("USERS"), "aaaaBBBBcccc");
    clock.onPause = [&](int pauses) {
      // The clock is still the one from the refused write, so its count goes on from 3 and pause 5
      // is the second of this call.
      if (pauses == 5) same.Release();
    };
    WriteRecordInPlace(users, 2, Bytes("2222"), {50, 0.1}, clock);
    EXPECT_EQ(clock.pauses, 5);
    EXPECT_EQ(dir.Read("USERS"), "aaaa2222cccc");
  }
}

}  // namespace
}  // namespace soe
