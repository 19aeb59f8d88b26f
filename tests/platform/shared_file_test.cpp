#include "platform/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::TestClock;

// A test clock that lets another "node" act during each pause.
class PausingClock : public TestClock {
 public:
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

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

SharedFile OpenExclusive(const fs::path& path, Clock& clock, ShareRetry retry = {},
                         SharedFile::Create create = SharedFile::Create::kNo) {
  return SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive, create,
                          retry, clock);
}

int ErrorNumberOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

// Every descriptor of this process that names `path` is close-on-exec.
bool AllDescriptorsCloseOnExec(const fs::path& path, int& found) {
  found = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) != path) continue;
    ++found;
    const int fd = std::stoi(entry.path().filename().string());
    if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) return false;
  }
  return true;
}

class SharedFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  PausingClock clock;
  fs::path data = dir / "player.dat";
  void SetUp() override { dir.Write("player.dat", "old record"); }
};

// The wait is as long as 50 pauses of two ticks, but made of short pauses
// of random length, so that nodes waiting together do not retry in step.
TEST_F(SharedFileTest, RefusedLockIsRetriedWithPausesThenPermissionDenied) {
  SharedFile holder = OpenExclusive(data, clock);
  const int number = ErrorNumberOf([&] { OpenExclusive(data, clock, {50, 0.11}); });
  EXPECT_EQ(number, 70);
  EXPECT_NEAR(clock.slept(), 50 * 0.11, 1e-9);
  ASSERT_GT(clock.pauses, 50);
  EXPECT_LT(clock.lengths.front(), 0.002);
  EXPECT_LE(*std::max_element(clock.lengths.begin(), clock.lengths.end()), 0.03);
  const std::set<double> distinct(clock.lengths.begin() + 10, clock.lengths.end());
  EXPECT_GT(distinct.size(), 10u);
}

TEST_F(SharedFileTest, LockReleasedDuringTheRetriesIsGranted) {
  std::optional<SharedFile> holder(OpenExclusive(data, clock));
  clock.onPause = [&](int pauses) {
    if (pauses == 3) holder->Close();
  };
  SharedFile second = OpenExclusive(data, clock, {50, 0.11});
  EXPECT_EQ(clock.pauses, 3);
  EXPECT_EQ(Text(second.ReadAll()), "old record");
}

TEST_F(SharedFileTest, SharedLocksCoexistAndKeepTheExclusiveOut) {
  auto openShared = [&] {
    return SharedFile::Open(data, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                            SharedFile::Create::kNo, {2, 0.1}, clock);
  };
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
  EXPECT_EQ(Text(opened.ReadAll()), "new record");
  opened.WriteAt(0, Bytes("NEW"));
  EXPECT_EQ(dir.Read("player.dat"), "NEW record");
}

TEST_F(SharedFileTest, FileDeletedWhileWaitingIsCreatedOnlyWhereAsked) {
  for (const auto create : {SharedFile::Create::kYes, SharedFile::Create::kNo}) {
    dir.Write("player.dat", "old record");
    std::optional<SharedFile> holder(OpenExclusive(data, clock));
    clock.onPause = [&](int) {
      fs::remove(data);
      holder->Close();
    };
    if (create == SharedFile::Create::kYes) {
      SharedFile opened = OpenExclusive(data, clock, {}, create);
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
  EXPECT_EQ(ErrorNumberOf([&] { OpenExclusive(dir / "MAIL" / "m1.dat", clock); }), 76);
  EXPECT_EQ(ErrorNumberOf([&] { ReadWholeFile(dir / "knights.dat"); }), 53);
}

TEST_F(SharedFileTest, ReadsWritesAndAppendsAtTheGivenPlaces) {
  SharedFile file = OpenExclusive(data, clock);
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
  SharedFile file = OpenExclusive(data, clock);
  PresenceLock presence;
  ASSERT_TRUE(presence.Acquire(dir / "ONLINE.7"));
  int found = 0;
  EXPECT_TRUE(AllDescriptorsCloseOnExec(data, found));
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(AllDescriptorsCloseOnExec(dir / "ONLINE.7", found));
  EXPECT_EQ(found, 1);
}

TEST_F(SharedFileTest, CreateExclusiveCreatesOnce) {
  EXPECT_TRUE(SharedFile::CreateExclusive(dir / "umn.dat", Bytes("first")));
  EXPECT_FALSE(SharedFile::CreateExclusive(dir / "umn.dat", Bytes("second")));
  EXPECT_EQ(dir.Read("umn.dat"), "first");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(ReplaceFileContents, KeepsModeBitsAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  dir.Write("DOOR.SYS", "old contents that are longer");
  ASSERT_EQ(chmod((dir / "DOOR.SYS").c_str(), 0640), 0);
  ReplaceFileContents(dir / "DOOR.SYS", Bytes("new"));
  EXPECT_EQ(dir.Read("DOOR.SYS"), "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "DOOR.SYS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, CreatesAFileThatWasNotThere) {
  ScratchDir dir;
  ReplaceFileContents(dir / "DOOR.SYS", Bytes("made"));
  EXPECT_EQ(dir.Read("DOOR.SYS"), "made");
}

TEST(ResolveCaseInsensitive, FindsTheOtherSpellingOnlyWhenTheNameIsMissing) {
  ScratchDir dir;
  dir.Write("door.sys", "x");
  dir.Write("Exact.Sys", "x");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "DOOR.SYS"), dir / "door.sys");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "Exact.Sys"), dir / "Exact.Sys");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "DORINFO1.DEF"), dir / "DORINFO1.DEF");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "nodir" / "door.sys"), dir / "nodir" / "door.sys");
}

TEST(PresenceLock, OneHolderAtATimeAndVisibleToOthers) {
  ScratchDir dir;
  const fs::path path = dir / "ONLINE.3";
  EXPECT_FALSE(PresenceLock::IsHeldByAnyone(path));
  PresenceLock first;
  ASSERT_TRUE(first.Acquire(path));
  EXPECT_TRUE(PresenceLock::IsHeldByAnyone(path));
  PresenceLock second;
  EXPECT_FALSE(second.Acquire(path));
  EXPECT_FALSE(second.Held());
  PresenceLock moved = std::move(first);
  EXPECT_TRUE(PresenceLock::IsHeldByAnyone(path));
  moved.Release();
  EXPECT_FALSE(PresenceLock::IsHeldByAnyone(path));
  EXPECT_TRUE(second.Acquire(path));
}

}  // namespace
}  // namespace soe
