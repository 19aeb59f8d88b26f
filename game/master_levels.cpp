/*
 * Computes a level's experience threshold, checking each step for overflow.
 */
#include "game/master_levels.h"

#include "platform/checked_math.h"

namespace soe {

int32_t ExperienceToAdvance(int16_t level) {
  // Level 2 gives 110000 here, then 220000.
  const int32_t perLevel = CheckedAdd<int32_t>(CheckedMul<int32_t>(30000, level), 50000);
  return CheckedMul<int32_t>(level, perLevel);
}

}  // namespace soe
