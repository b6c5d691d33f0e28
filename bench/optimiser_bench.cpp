// The optimiser's two methods on generated candidate tables: the total
// enumeration over 20 candidates with 24 budgets (every combination fitting,
// and about half of them cut off), and the heuristic on 400 candidates of 17
// alternatives with 24 budgets that bind.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/heuristic.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

constexpr int kBudgets = 24;

// 20 candidates of 2 alternatives: 1,048,576 combinations. tight scales the
// slack from "everything fits" (0) towards the middle of the totals.
std::unique_ptr<OptimiserState> EnumerationProblem(bool tight) {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> npv(0.0f, 100.0f), use(0.0f, 10.0f);
  o->candidateCount = 20;
  for (int k = 1; k <= 20; ++k) {
    o->candidateAlternatives(k) = 2;
    for (int a = 1; a <= 2; ++a) {
      o->Candidate(k, a, 0) = npv(rng);
      for (int i = 1; i <= kBudgets; ++i) o->Candidate(k, a, i) = use(rng);
    }
  }
  for (int i = 1; i <= kBudgets; ++i) o->slack(i) = 1000.0f;
  // One budget binds at about the median of its totals (20 x 5): about half
  // of the combinations exceed it.
  if (tight) o->slack(7) = 100.0f;
  return o;
}

void Enumerate(benchmark::State& state, bool tight, EnumerationKernel kernel) {
  auto o = EnumerationProblem(tight);
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  std::int64_t fitting = 0;
  for (auto _ : state) {
    EnumerationProgress p = FreshProgress(*t);
    RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel);
    fitting = p.dataPointCount;
    benchmark::DoNotOptimize(p.bestNpv);
  }
  const double combinations = 1 << 20;
  state.counters["combinations/s"] =
      benchmark::Counter(combinations * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["fitting share"] = static_cast<double>(fitting) / combinations;
}

void BM_EnumerationAllFit(benchmark::State& s) { Enumerate(s, false, EnumerationKernel::kAuto); }
void BM_EnumerationHalfCut(benchmark::State& s) { Enumerate(s, true, EnumerationKernel::kAuto); }
void BM_EnumerationAllFitPlain(benchmark::State& s) {
  Enumerate(s, false, EnumerationKernel::kPlain);
}
BENCHMARK(BM_EnumerationAllFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationHalfCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationAllFitPlain)->Unit(benchmark::kMillisecond);

// Road-like candidates: alternative 1 does nothing, the others cost more
// and return less per unit as they grow, starting in different periods.
// The budgets hold about a third of what the highest-NPV choices need.
std::unique_ptr<OptimiserState> HeuristicProblem() {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  o->candidateCount = 400;
  std::vector<float> wanted(kBudgets, 0.0f);
  for (int k = 1; k <= 400; ++k) {
    o->candidateAlternatives(k) = 17;
    const float scale = 50.0f + 200.0f * unit(rng);
    for (int a = 1; a <= 17; ++a) {
      const float size = static_cast<float>(a - 1);
      o->Candidate(k, a, 0) = a == 1 ? 0.0f : scale * std::sqrt(size) * (0.8f + 0.4f * unit(rng));
      const int start = static_cast<int>(rng() % 12);
      for (int i = 1; i <= kBudgets; ++i) {
        const int period = (i - 1) % 12;
        const bool active = a > 1 && period >= start && period < start + 3;
        o->Candidate(k, a, i) = active ? size * scale * 0.1f * (0.5f + unit(rng)) : 0.0f;
      }
    }
    for (int i = 1; i <= kBudgets; ++i) wanted[i - 1] += o->Candidate(k, 17, i);
  }
  for (int i = 1; i <= kBudgets; ++i) o->slack(i) = wanted[i - 1] / 3.0f;
  return o;
}

void BM_Heuristic(benchmark::State& state) {
  auto o = HeuristicProblem();
  std::vector<std::int32_t> current;
  bool ok = false;
  for (auto _ : state) {
    ok = SelectByHeuristic(*o, kBudgets, &current);
    benchmark::DoNotOptimize(current.data());
  }
  state.counters["solved"] = ok ? 1 : 0;
}
BENCHMARK(BM_Heuristic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
