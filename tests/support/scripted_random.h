#pragma once
// Scripted draws: each Draw(n) returns the next scripted value, which must
// lie in 1..n.

#include <gtest/gtest.h>

#include <deque>

#include "platform/random_source.h"

namespace soe::test {

class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom& Then(int value) {
    values_.push_back(value);
    return *this;
  }
  void ReseedFromTimeOfDay() override { ++reseeds_; }
  int Draw(int n) override {
    if (values_.empty()) {
      ADD_FAILURE() << "unscripted draw of 1.." << n;
      return 1;
    }
    const int v = values_.front();
    values_.pop_front();
    EXPECT_GE(v, 1) << "scripted draw out of 1.." << n;
    EXPECT_LE(v, n) << "scripted draw out of 1.." << n;
    return v;
  }
  int reseeds() const { return reseeds_; }
  bool done() const { return values_.empty(); }

 private:
  std::deque<int> values_;
  int reseeds_ = 0;
};

}  // namespace soe::test
