#pragma once
// Arithmetic on the game's 16- and 32-bit quantities: a result outside the
// type is the run-time error "Overflow", never a silent wrap.

#include <cstdint>
#include <limits>

#include "platform/run_time_error.h"

namespace soe {

template <typename T>
T CheckedNarrow(long long value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw RunTimeError(err::kOverflow, 0, "overflow");
  return static_cast<T>(value);
}

template <typename T>
T CheckedAdd(T a, long long b) {
  return CheckedNarrow<T>(static_cast<long long>(a) + b);
}

template <typename T>
T CheckedSub(T a, long long b) {
  return CheckedNarrow<T>(static_cast<long long>(a) - b);
}

template <typename T>
T CheckedMul(T a, long long b) {
  return CheckedNarrow<T>(static_cast<long long>(a) * b);
}

}  // namespace soe
