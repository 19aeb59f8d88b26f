#include "platform/directory_entries.h"

#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

namespace fs = std::filesystem;

// As remove(3) does it: files go, an empty directory in a file's place
// goes too, names that are not there are no error, and a directory with
// something in it stops the removal with an error naming it.
TEST(RemoveEntriesIn, RemovesWhatIsThereAndPassesOverWhatIsNot) {
  test::ScratchDir dir;
  dir.Write("m1.dat", "a");
  dir.Write("m3.dat", "c");
  dir.Write("m9.dat", "kept");
  fs::create_directory(dir / "m4.dat");
  RemoveEntriesIn(dir.path(), {"m1.dat", "m2.dat", "m3.dat", "m4.dat"});
  EXPECT_FALSE(dir.Exists("m1.dat"));
  EXPECT_FALSE(dir.Exists("m3.dat"));
  EXPECT_FALSE(dir.Exists("m4.dat"));
  EXPECT_EQ(dir.Read("m9.dat"), "kept");

  fs::create_directory(dir / "m5.dat");
  dir.Write("m5.dat/inside", "x");
  try {
    RemoveEntriesIn(dir.path(), {"m5.dat", "m9.dat"});
    ADD_FAILURE() << "removed";
  } catch (const RunTimeError& e) {
    EXPECT_NE(std::string(e.what()).find("m5.dat"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dir.Read("m9.dat"), "kept");
}

}  // namespace
}  // namespace soe
