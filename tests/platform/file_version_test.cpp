#include "platform/file_version.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/session_harness.h"

namespace soe {
namespace {

using test::ScratchDir;

constexpr int64_t kSecond = 1'000'000'000;

TEST(FileVersion, TellsEveryChangeThatShowsInTheStatus) {
  ScratchDir dir;
  const auto path = dir / "screen.ans";
  dir.Write("screen.ans", "one");
  const auto first = VersionAt(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(VersionAt(path), first);

  dir.Write("screen.ans", "two!");  // longer
  const auto longer = VersionAt(path);
  EXPECT_NE(longer, first);

  // Content changed, length and modification stamp put back as they were:
  // the status change stamp still tells.
  dir.Write("screen.ans", "owt!");
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {longer->modifiedNs / kSecond, longer->modifiedNs % kSecond}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto putBack = VersionAt(path);
  EXPECT_EQ(putBack->modifiedNs, longer->modifiedNs);
  EXPECT_NE(putBack, longer);

  // Replaced by another file of the same length.
  dir.Write("other.ans", "owt!");
  std::filesystem::rename(dir / "other.ans", path);
  EXPECT_NE(VersionAt(path)->inode, putBack->inode);
}

TEST(FileVersion, OnlyPlainFilesHaveOne) {
  ScratchDir dir;
  dir.Write("target", "x");
  std::filesystem::create_symlink("target", dir / "link");
  EXPECT_FALSE(VersionAt(dir / "link"));
  EXPECT_FALSE(VersionAt(dir.path()));
  EXPECT_FALSE(VersionAt(dir / "missing"));
}

TEST(FileVersion, IsTrustedOnlyOnceItsStampsAreOlderThanItsStep) {
  FileVersion v;
  v.modifiedNs = 100 * kSecond;
  v.changedNs = 100 * kSecond;
  EXPECT_FALSE(SettledWhenRead(v, 100 * kSecond));
  EXPECT_FALSE(SettledWhenRead(v, 102 * kSecond));  // a FAT step later
  EXPECT_TRUE(SettledWhenRead(v, 103 * kSecond));
  v.changedNs = 101 * kSecond;  // a stamp set back leaves a fresh change stamp
  EXPECT_FALSE(SettledWhenRead(v, 103 * kSecond));

  // A file system stamped from the kernel's clock: a few of its ticks.
  v.changedNs = 100 * kSecond;
  v.stampStepNs = 20'000'000;
  EXPECT_FALSE(SettledWhenRead(v, 100 * kSecond + 15'000'000));
  EXPECT_TRUE(SettledWhenRead(v, 100 * kSecond + 25'000'000));
}

}  // namespace
}  // namespace soe
