#pragma once
// Shares of gold and experience. The factors are the single-precision
// values of 0.3, 0.1 and 0.05 (so 0.3 is 0.300000011920929), multiplied in
// double precision and rounded to the nearest whole number, halves to even:
// a loser with 15 gold gives up 5 (4.5000002), not 4.

#include <cstdint>

#include "platform/rounding.h"

namespace soe {

enum class Share { kThirtyPercent, kTenPercent, kFivePercent };

// amount x factor, rounded.
int32_t ShareOf(int32_t amount, Share share);

// amount - amount x factor, rounded as a whole (a trade-in price).
int32_t LessShare(int32_t amount, Share share);

// What a fallen fighter loses: 30 per cent of the gold, and 10 per cent of
// the experience unless that experience is 10 or less.
int32_t GoldTakenFrom(int32_t gold);
int32_t ExperienceTakenFrom(int32_t experience);

}  // namespace soe
