#include <gtest/gtest.h>

#include "game/master_levels.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

TEST(LevelTable, ExperienceNeededToLeaveEachLevel) {
  const int32_t needed[] = {80000,   220000,  420000,  680000, 1000000,
                            1380000, 1820000, 2320000, 2880000};
  for (int16_t level = 1; level <= 9; ++level)
    EXPECT_EQ(ExperienceToAdvance(level), needed[level - 1]) << level;
}

TEST(LevelTable, ALevelWhoseAmountDoesNotFitIsAnOverflow) {
  try {
    ExperienceToAdvance(1000);
    FAIL() << "no overflow";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), err::kOverflow);
  }
}

}  // namespace
}  // namespace soe
