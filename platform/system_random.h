#pragma once
// The real random source: reseeded from the time of day in nanoseconds.

#include <random>

#include "platform/clock.h"
#include "platform/random_source.h"

namespace soe {

class SystemRandom : public RandomSource {
 public:
  explicit SystemRandom(const Clock& clock) : clock_(clock) {}
  void ReseedFromTimeOfDay() override;
  int Draw(int n) override;

 private:
  const Clock& clock_;
  std::mt19937_64 engine_{std::random_device{}()};
};

}  // namespace soe
