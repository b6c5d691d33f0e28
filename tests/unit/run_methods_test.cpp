// Every method of optimisation runs by the same run control and gives the
// same outcome: the enumeration, the exact search and the heuristic agree
// where they should, and a time limit measured by a clock the test moves
// falls at the same point of the run every time.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "../../bench/problem_generator.h"
#include "base/memory_env.h"
#include "optimise/branch_and_bound.h"
#include "optimise/enumeration_core.h"
#include "optimise/enumeration_method.h"
#include "optimise/heuristic.h"

namespace qor {
namespace {

// The binary32 total of an outcome's choice, in the candidates' order.
float TotalOf(const OptimiserState& o, const RunOutcome& r) {
  float total = 0.0f;
  for (int k = 1; k <= o.candidateCount; ++k)
    if (r.choice[k] > 0) total = total + o.Candidate(k, r.choice[k], 0);
  return total;
}

bool Fits(const OptimiserState& o, int budgets, const RunOutcome& r) {
  for (int i = 1; i <= budgets; ++i) {
    float use = 0.0f;
    for (int k = 1; k <= o.candidateCount; ++k)
      if (r.choice[k] > 0) use = use + o.Candidate(k, r.choice[k], i);
    if (use > o.slack(i)) return false;
  }
  return true;
}

TEST(RunMethods, EveryMethodGivesTheSameOutcomeOnAnyNumberOfThreads) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto g = bench::UncorrelatedProblem(seed, 9, 5, 3);
    const OptimiserState& o = *g.state;
    auto tables = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(o, g.budgets, tables.get());
    EnumerationProgress single = FreshProgress(*tables);
    RunEnumeration(*tables, &single, 0, nullptr, nullptr);
    ASSERT_NE(single.bestPosition[0], 0);
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      ExactOptions control;
      control.threads = threads;
      const EnumerationOutcome e = SolveByEnumeration(o, g.budgets, control);
      EXPECT_TRUE(e.proved);
      EXPECT_FALSE(e.timedOut);
      ASSERT_TRUE(e.feasible);
      EXPECT_EQ(e.fitting, single.dataPointCount);
      EXPECT_EQ(e.bestNpv, single.bestNpv);
      EXPECT_EQ(e.bound, static_cast<double>(e.bestNpv));
      for (int k = 0; k < o.candidateCount; ++k) EXPECT_EQ(e.choice[k + 1], single.bestPosition[k]);
      EXPECT_EQ(e.choice[o.candidateCount + 1], 0);

      const ExactResult x = SolveExactly(o, g.budgets, control);
      EXPECT_TRUE(x.proved);
      EXPECT_EQ(x.bestNpv, e.bestNpv);
      EXPECT_EQ(x.choice, e.choice);

      const RunOutcome h = SolveByHeuristic(o, g.budgets, control);
      EXPECT_FALSE(h.proved);
      ASSERT_TRUE(h.feasible);
      EXPECT_TRUE(Fits(o, g.budgets, h));
      EXPECT_EQ(h.bestNpv, TotalOf(o, h));
      EXPECT_LE(h.bestNpv, e.bestNpv);
      EXPECT_GE(h.bound, static_cast<double>(e.bestNpv));
    }
  }
}

// A clock that moves one second at every read and a limit of half a
// second: the enumeration stops at its first look, the same combinations
// counted on every run, and the stop is the limit's, not the flag's.
TEST(RunMethods, TimeLimitOnTheEnvsClockStopsAtTheSamePointEveryRun) {
  const auto g = bench::UncorrelatedProblem(7, 12, 5, 3);
  const OptimiserState& o = *g.state;
  RunControl full;
  const EnumerationOutcome whole = SolveByEnumeration(o, g.budgets, full);
  ASSERT_TRUE(whole.proved);
  EnumerationOutcome first;
  for (int run = 0; run < 3; ++run) {
    MemoryEnv env;
    env.clock().Set(0.0);
    env.clock().SetStep(1.0);
    RunControl control;
    control.clock = &env.Clock();
    control.timeLimitSeconds = 0.5;
    const EnumerationOutcome r = SolveByEnumeration(o, g.budgets, control);
    EXPECT_FALSE(r.proved);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LT(r.fitting, whole.fitting);
    if (r.feasible) {
      EXPECT_TRUE(Fits(o, g.budgets, r));
      EXPECT_LE(r.bestNpv, whole.bestNpv);
    }
    // Read once for the deadline and once at the stopping look.
    EXPECT_EQ(env.Clock().Seconds(), 2.0);
    if (run == 0) {
      first = r;
    } else {
      EXPECT_EQ(r.fitting, first.fitting);
      EXPECT_EQ(r.bestNpv, first.bestNpv);
      EXPECT_EQ(r.choice, first.choice);
    }
  }
  // A clock that stands still never reaches the limit; the stop flag ends
  // the run instead.
  MemoryEnv env;
  env.clock().Set(0.0);
  std::atomic<int> stop{1};
  RunControl control;
  control.clock = &env.Clock();
  control.timeLimitSeconds = 0.5;
  control.stop = &stop;
  const EnumerationOutcome r = SolveByEnumeration(o, g.budgets, control);
  EXPECT_FALSE(r.proved);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(std::isinf(r.bound));
}

// The exact search under the same clock: the limit is past at its first
// look, so it stops with a bound no fitting selection exceeds.
TEST(RunMethods, ExactSearchStopsAtTheLimitOfTheEnvsClock) {
  const auto g = bench::UncorrelatedProblem(7, 12, 5, 3);
  const OptimiserState& o = *g.state;
  const EnumerationOutcome whole = SolveByEnumeration(o, g.budgets, RunControl());
  ASSERT_TRUE(whole.proved && whole.feasible);
  MemoryEnv env;
  env.clock().Set(0.0);
  env.clock().SetStep(1.0);
  ExactOptions options;
  options.clock = &env.Clock();
  options.timeLimitSeconds = 0.5;
  const ExactResult x = SolveExactly(o, g.budgets, options);
  EXPECT_FALSE(x.proved);
  EXPECT_GE(x.bound, static_cast<double>(whole.bestNpv));
  if (x.feasible) {
    EXPECT_TRUE(Fits(o, g.budgets, x));
    EXPECT_LE(x.bestNpv, whole.bestNpv);
  }
}

}  // namespace
}  // namespace qor
