// Many real nodes on one game directory, with the nightly maintenance
// running between their sessions; the files must then agree with what
// every caller's screens showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/stress/multi_node_run.h"
#include "tests/support/session_harness.h"

namespace soe::stress {
namespace {

// SOE_STRESS_SEED replays another run.
uint32_t Seed() {
  const char* text = std::getenv("SOE_STRESS_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1u;
}

void RunAndCheck(StressPlan plan) {
  plan.seed = Seed();
  test::ScratchDir scratch;
  MultiNodeRun run(plan, scratch.path());
  run.Run();
  std::cout << run.Summary() << " (seed " << plan.seed << ")\n";
  for (const auto& problem : run.Problems()) ADD_FAILURE() << problem;
}

TEST(MultiNodeStress, SixteenNodes) { RunAndCheck({16, 3, 3}); }

// The long form, run by "make stress".
TEST(MultiNodeStress, DISABLED_SixtyFourNodes) { RunAndCheck({64, 4, 6}); }

}  // namespace
}  // namespace soe::stress
