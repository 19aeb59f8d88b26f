#pragma once
// The run-time error a step ends with, or 0 when it ends normally.

#include <functional>

#include "platform/run_time_error.h"

namespace soe::test {

inline int ErrorNumberOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace soe::test
