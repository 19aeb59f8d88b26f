/*
 * Rounds by comparing the distance above the floor with one half, once NaN and huge values, whose
 * conversion could be undefined, are out of the way.
 */
#include "platform/rounding.h"

#include <cmath>

namespace soe {

long long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;  // inside long long, far beyond any field
  if (value >= kLimit) return static_cast<long long>(kLimit);
  if (value <= -kLimit) return -static_cast<long long>(kLimit);
  const double below = std::floor(value);
  const double fraction = value - below;
  const auto whole = static_cast<long long>(below);
  if (fraction > 0.5) return whole + 1;
  if (fraction < 0.5) return whole;
  // Exactly halfway: 2.5 has floor 2 and stays, 3.5 has floor 3 and becomes 4, -2.5 has floor -3
  // and becomes -2.
  return whole % 2 == 0 ? whole : whole + 1;
}

}  // namespace soe
