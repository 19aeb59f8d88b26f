/*
 * Works out shares of gold and experience, with the loss functions built on ShareOf and one
 * rounding at the end of each calculation.
 */
#include "game/shares.h"

#include <cmath>

namespace soe {

namespace {

double FactorOf(Share share) {
  switch (share) {
    case Share::kThirtyPercent:
      return static_cast<double>(0.3f);
    case Share::kTenPercent:
      return static_cast<double>(0.1f);
    case Share::kFivePercent:
      return static_cast<double>(0.05f);
  }
  return 0;
}

}  // namespace

// The results lie between 0 and the amount, so they always fit in 32 bits.
int32_t ShareOf(int32_t amount, Share share) {
  return static_cast<int32_t>(RoundHalfEven(amount * FactorOf(share)));
}

int32_t LessShare(int32_t amount, Share share) {
  return static_cast<int32_t>(RoundHalfEven(amount - amount * FactorOf(share)));
}

int32_t GoldTakenFrom(int32_t gold) { return ShareOf(gold, Share::kThirtyPercent); }

int32_t ExperienceTakenFrom(int32_t experience) {
  // At 10 the share would still round to 1, but the guard makes it 0; 11 loses 1.
  return experience > 10 ? ShareOf(experience, Share::kTenPercent) : 0;
}

}  // namespace soe
