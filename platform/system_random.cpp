/*
 * Draws whole numbers from a 64-bit Mersenne Twister that can be reseeded from the clock; equal
 * times of day give equal sequences.
 */
#include "platform/system_random.h"

#include <cmath>
#include <cstdint>

namespace soe {

void SystemRandom::ReseedFromTimeOfDay() {
  const WallTime now = clock_.Now();
  const uint64_t nanosecondsOfDay =
      static_cast<uint64_t>(now.hour * 3600 + now.minute * 60 + now.second) * 1000000000ULL +
      static_cast<uint64_t>(now.nanosecond);
  engine_.seed(nanosecondsOfDay);
}

int SystemRandom::Draw(int n) {
  // 53 random bits scaled into [0, 1): never 1.0, unlike some
  // generate_canonical implementations.
  const double r = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
  // For n = 6, r = 0.5 gives 4; r below 1 keeps the result within 1 to 6.
  return static_cast<int>(std::floor(r * n)) + 1;
}

}  // namespace soe
