#pragma once
// A property a fuzz target checks: when it does not hold, the run stops
// with the reason, and libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace soe::fuzz {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace soe::fuzz
