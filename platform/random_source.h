#pragma once
// Chance comes in from outside so that tests script every draw.

#include <cstdint>

namespace soe {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Reseeds from the time of day, at the clock's full resolution.
  virtual void ReseedFromTimeOfDay() = 0;
  // The whole part of r x n plus 1, r uniform in [0, 1): a value 1..n.
  virtual int Draw(int n) = 0;
};

}  // namespace soe
