#pragma once
// What the player-file benchmarks share: a full file's record count, the
// fastest of several runs, and a scratch directory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace soe::bench {

inline constexpr int kFullFileRecords = 32767;
inline constexpr int kRuns = 15;

// Fastest of several runs, in seconds: the least disturbed one. `setup`
// runs before each run, outside the time.
inline double Fastest(
    const std::function<void()>& step, const std::function<void()>& setup = [] {}) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    setup();
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

inline std::filesystem::path MakeScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "soe-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

}  // namespace soe::bench
