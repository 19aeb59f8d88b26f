#pragma once
// The machine-readable line a benchmark prints for each figure, beside its
// own words, for bench/report.cpp to gather into the results table. One
// line per figure, tab-separated after the tag:
//   BENCH id figure value unit baseline ratio goal met
// where `met` is "yes", "no" or "-" (no goal set).

#include <cstdio>
#include <optional>
#include <string>

namespace soe::bench {

inline constexpr char kLineTag[] = "BENCH";

struct Figure {
  std::string id;        // stable key, e.g. "login_last_record"
  std::string figure;    // what was measured, for the table
  double value = 0;      // in `unit`
  std::string unit;      // "ms", "MB", "CPU s", "bytes/s"
  std::string baseline;  // what the ratio is taken against, with its value
  double ratio = 0;      // value over the baseline
  std::string goal;      // as the sysop reads it, e.g. "3x or less"
  std::optional<bool> met;
};

inline void PrintFigure(const Figure& f) {
  const char* met = !f.met ? "-" : *f.met ? "yes" : "no";
  std::printf("%s\t%s\t%s\t%.9g\t%s\t%s\t%.9g\t%s\t%s\n", kLineTag, f.id.c_str(), f.figure.c_str(),
              f.value, f.unit.c_str(), f.baseline.c_str(), f.ratio, f.goal.c_str(), met);
  std::fflush(stdout);
}

}  // namespace soe::bench
