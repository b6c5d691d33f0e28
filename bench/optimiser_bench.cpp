// The optimiser's two methods on generated candidate tables: the total
// enumeration over 20 candidates with 24 budgets (every combination fitting,
// and about half of them cut off), on one thread and spread over workers,
// and the heuristic on 400 candidates of 17 alternatives with 24 budgets
// that bind.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/heuristic.h"
#include "optimise/optimiser_state.h"
#include "base/env.h"

namespace qor {
namespace {

constexpr int kBudgets = 24;

// Candidates of the given number of alternatives (20 of 2 by default:
// 1,048,576 combinations), the first `more` of them with one alternative
// more; tight makes one budget bind at about the median of its totals.
std::unique_ptr<OptimiserState> EnumerationProblem(bool tight, int candidates = 20,
                                                   int alternatives = 2, int more = 0) {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> npv(0.0f, 100.0f), use(0.0f, 10.0f);
  o->candidateCount = candidates;
  for (int k = 1; k <= candidates; ++k) {
    o->candidateAlternatives(k) = alternatives + (k <= more ? 1 : 0);
    for (int a = 1; a <= o->candidateAlternatives(k); ++a) {
      o->Candidate(k, a, 0) = npv(rng);
      for (int i = 1; i <= kBudgets; ++i) o->Candidate(k, a, i) = use(rng);
    }
  }
  for (int i = 1; i <= kBudgets; ++i) o->slack(i) = 1000.0f;
  if (tight) {
    float mean = 0.0f;
    for (int k = 1; k <= candidates; ++k)
      for (int a = 1; a <= o->candidateAlternatives(k); ++a)
        mean += o->Candidate(k, a, 7) / static_cast<float>(o->candidateAlternatives(k));
    o->slack(7) = mean;
  }
  return o;
}

// Counts the looks of a progress watch, as the terminal display would take them.
struct Looks {
  long count = 0;
};
void Look(void* context, const std::int32_t*) { ++static_cast<Looks*>(context)->count; }

void Enumerate(benchmark::State& state, bool tight, EnumerationKernel kernel,
               int candidates = 20, int alternatives = 2, bool watched = false) {
  auto o = EnumerationProblem(tight, candidates, alternatives);
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  Looks looks;
  EnumerationWatch watch;
  watch.look = &Look;
  watch.context = &looks;
  std::int64_t fitting = 0;
  for (auto _ : state) {
    EnumerationProgress p = FreshProgress(*t);
    RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel, watched ? &watch : nullptr);
    fitting = p.dataPointCount;
    benchmark::DoNotOptimize(p.bestNpv);
  }
  double combinations = 1;
  for (int k = 0; k < candidates; ++k) combinations *= alternatives;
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
// Wider wheels: 5 candidates of 17 alternatives (1,419,857 combinations).
void BM_EnumerationAllFitWide(benchmark::State& s) {
  Enumerate(s, false, EnumerationKernel::kAuto, 5, 17);
}
// The same runs watched by a progress display: the watch must cost nothing
// measurable.
void BM_EnumerationAllFitWatched(benchmark::State& s) {
  Enumerate(s, false, EnumerationKernel::kAuto, 20, 2, true);
}
void BM_EnumerationAllFitWideWatched(benchmark::State& s) {
  Enumerate(s, false, EnumerationKernel::kAuto, 5, 17, true);
}
BENCHMARK(BM_EnumerationAllFitWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationAllFitWideWatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationAllFitWatched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationAllFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationHalfCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerationAllFitPlain)->Unit(benchmark::kMillisecond);

// 13 candidates of 3 alternatives and 7 of 2 (204,073,344 combinations),
// one budget binding, spread over state.range(0) workers (0: every usable
// core); on one worker it runs on the calling thread.
void BM_EnumerationLarge(benchmark::State& state) {
  auto o = EnumerationProblem(true, 20, 2, 13);
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  EnumerationRun run;
  run.threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : NewPosixEnv()->UsableCores();
  std::int64_t fitting = 0;
  for (auto _ : state) {
    EnumerationProgress p = FreshProgress(*t);
    RunEnumerationOn(*t, &p, run);
    fitting = p.dataPointCount;
    benchmark::DoNotOptimize(p.bestNpv);
  }
  const double combinations = 204073344.0;
  state.counters["threads"] = run.threads;
  state.counters["combinations/s"] = benchmark::Counter(
      combinations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["fitting share"] = static_cast<double>(fitting) / combinations;
}
BENCHMARK(BM_EnumerationLarge)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Around the size below which a run stays on the calling thread:
// state.range(0) candidates of 2 alternatives, state.range(1) of them with 3
// (65,536 to 11,943,936 combinations), on one thread and on every core,
// forced onto the workers.
void BM_EnumerationSmall(benchmark::State& state) {
  const int candidates = static_cast<int>(state.range(0));
  auto o = EnumerationProblem(true, candidates, 2, static_cast<int>(state.range(1)));
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  EnumerationRun run;
  run.threads = state.range(2) > 0 ? NewPosixEnv()->UsableCores() : 1;
  run.parallelFrom = 0.0;
  for (auto _ : state) {
    EnumerationProgress p = FreshProgress(*t);
    RunEnumerationOn(*t, &p, run);
    benchmark::DoNotOptimize(p.bestNpv);
  }
  double combinations = 1.0;
  for (int k = 1; k <= candidates; ++k) combinations *= o->candidateAlternatives(k);
  state.counters["combinations"] = combinations;
  state.counters["threads"] = run.threads;
}
BENCHMARK(BM_EnumerationSmall)
    ->ArgsProduct({{14, 16, 18, 20}, {0}, {0, 1}})
    ->Args({20, 2, 0})
    ->Args({20, 2, 1})
    ->Args({20, 6, 0})
    ->Args({20, 6, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
