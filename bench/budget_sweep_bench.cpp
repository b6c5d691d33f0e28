// The budget sweep's levels spread over the cores: a sweep of as many
// levels as there are cores against one level alone, on the generated
// road problem of 400 projects, 17 alternatives and 24 budgets (the
// heuristic, as OPTI chooses it there) and on 20 candidates of the total
// enumeration. The sweep should take at most about 1.5 times one level.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "base/env.h"
#include "problem_generator.h"

namespace qor {
namespace {

ScenarioTables TablesOf(const OptimiserState& o, int budgets) {
  ScenarioTables t;
  *t.tables = o;
  t.resources = 2;
  t.periods = budgets / 2;
  t.budgets = budgets;
  t.projects = o.candidateCount;
  t.fixedAlternative.assign(static_cast<std::size_t>(t.projects), 0);
  t.fixedNpv.assign(static_cast<std::size_t>(t.projects), 0.0f);
  for (int i = 1; i <= budgets; ++i) t.limits[i] = o.slack(i);
  return t;
}

// Levels 90 %, 91 %, ...: arg 0 is one level, arg 1 as many as cores.
void Sweep(benchmark::State& state, const ScenarioTables& t, ScenarioMethod method) {
  const int cores = NewPosixEnv()->UsableCores();
  const int levels = state.range(0) == 0 ? 1 : cores;
  std::vector<BudgetLimits> limits(static_cast<std::size_t>(levels), t.limits);
  for (int l = 0; l < levels; ++l)
    for (int i = 1; i <= t.budgets; ++i)
      limits[static_cast<std::size_t>(l)][i] = ScaledLimit(t.limits[i], 90.0f + static_cast<float>(l));
  ScenarioOptions options;
  options.method = method;
  options.threads = levels;  // one level on one core, as each level of the sweep
  options.lpBound = method == ScenarioMethod::kHeuristic;
  for (auto _ : state) benchmark::DoNotOptimize(SolveScenarios(t, limits, options));
  state.counters["levels"] = levels;
  state.counters["cores"] = cores;
}

void BM_SweepRoadHeuristic(benchmark::State& state) {
  static const ScenarioTables t = [] {
    bench::GeneratedProblem g = bench::RoadLooseProblem(1);
    return TablesOf(*g.state, g.budgets);
  }();
  Sweep(state, t, ScenarioMethod::kHeuristic);
}
BENCHMARK(BM_SweepRoadHeuristic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepRoadEnumeration(benchmark::State& state) {
  static const ScenarioTables t = [] {
    bench::GeneratedProblem g = bench::RoadLooseProblem(1, 20);
    for (int k = 1; k <= 20; ++k) g.state->candidateAlternatives(k) = 2;
    return TablesOf(*g.state, g.budgets);
  }();
  Sweep(state, t, ScenarioMethod::kEnumeration);
}
BENCHMARK(BM_SweepRoadEnumeration)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qor
