// The hidden files of a replace that a killed process left behind are
// removed; one that a living process is still writing is not.
#include "platform/sibling_temp_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/session_harness.h"

namespace soe::test {
namespace {

namespace fs = std::filesystem;

pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(SiblingTempFiles, OnlyThoseNoLivingProcessOwnsAreRemoved) {
  ScratchDir dir;
  const std::string mine = SiblingTempName("player.dat", 7);
  std::string dead = SiblingTempName("m3.dat", 8);
  const std::string ownPid = "-" + std::to_string(::getpid()) + ".";
  dead.replace(dead.find(ownPid), ownPid.size(), "-" + std::to_string(EndedProcess()) + ".");
  const std::string foreignNew = ".DOOR.SYS.otherbox-4242.9.tmp";
  const std::string oldForm = ".umn.dat.123456.tmp";
  const std::string oldFormStale = ".player.dat.654321.tmp";
  for (const auto& name : {mine, dead, foreignNew, oldForm, oldFormStale, std::string("keep.tmp")})
    dir.Write(name, "x");
  // A day and a bit ago: no replace takes that long.
  const struct timespec times[2] = {{::time(nullptr) - 90000, 0}, {::time(nullptr) - 90000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / oldFormStale).c_str(), times, 0), 0);

  EXPECT_EQ(RemoveAbandonedSiblingTemps(dir.path()), 2);
  EXPECT_TRUE(dir.Exists(mine));
  EXPECT_FALSE(dir.Exists(dead));
  EXPECT_TRUE(dir.Exists(foreignNew));
  EXPECT_TRUE(dir.Exists(oldForm));
  EXPECT_FALSE(dir.Exists(oldFormStale));
  EXPECT_TRUE(dir.Exists("keep.tmp"));
}

}  // namespace
}  // namespace soe::test
