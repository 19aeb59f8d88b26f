#pragma once
// Rounding to the nearest whole number with halves to the even neighbour:
// the rule for the game's shares and for numbers read from drop files.

namespace soe {

// NaN gives 0; values beyond +-9e18 are clamped there, so any result fits
// a long long and every narrower field clamps or checks it further.
long long RoundHalfEven(double value);

}  // namespace soe
