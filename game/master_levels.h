#pragma once
// The master's level table: experience needed to leave a level. It is not
// spent on advancing; experience keeps growing across levels.

#include <cstdint>

namespace soe {

inline constexpr int16_t kWinningLevel = 10;
inline constexpr int32_t kHealingPricePerPoint = 10;

// L x (30000 x L + 50000) in 32-bit arithmetic: 80,000 for level 1 up to
// 2,880,000 for level 9. A level whose amount does not fit (only a damaged
// record holds one) is the overflow error.
int32_t ExperienceToAdvance(int16_t level);

}  // namespace soe
