// What watching a total enumeration costs: the same enumeration without a
// watch, and with one whose look reads the clock as the progress line does
// (the line itself is drawn only a few times a second, so its cost does not
// count). 20 candidates of 2 alternatives and 5 of 17, every combination
// fitting, 24 budgets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "optimise/enumeration_core.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

constexpr int kBudgets = 24;

std::unique_ptr<EnumerationTables> Tables(int candidates, int alternatives) {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> npv(0.0f, 100.0f), use(0.0f, 10.0f);
  o->candidateCount = candidates;
  for (int k = 1; k <= candidates; ++k) {
    o->candidateAlternatives(k) = alternatives;
    for (int a = 1; a <= alternatives; ++a) {
      o->Candidate(k, a, 0) = npv(rng);
      for (int i = 1; i <= kBudgets; ++i) o->Candidate(k, a, i) = use(rng);
    }
  }
  for (int i = 1; i <= kBudgets; ++i) o->slack(i) = 1000.0f;
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  return t;
}

struct Looks {
  long count = 0;
  std::chrono::steady_clock::time_point last;
};

void Look(void* context, const std::int32_t*) {
  auto* l = static_cast<Looks*>(context);
  ++l->count;
  l->last = std::chrono::steady_clock::now();
}

void Enumerate(benchmark::State& state, int candidates, int alternatives, bool watched) {
  auto t = Tables(candidates, alternatives);
  Looks looks;
  EnumerationWatch watch;
  watch.look = &Look;
  watch.context = &looks;
  for (auto _ : state) {
    EnumerationProgress p = FreshProgress(*t);
    RunEnumeration(*t, &p, 0, nullptr, nullptr, EnumerationKernel::kAuto,
                   watched ? &watch : nullptr);
    benchmark::DoNotOptimize(p.bestNpv);
  }
  state.counters["looks per run"] =
      static_cast<double>(looks.count) / static_cast<double>(state.iterations());
}

void BM_Unwatched20x2(benchmark::State& s) { Enumerate(s, 20, 2, false); }
void BM_Watched20x2(benchmark::State& s) { Enumerate(s, 20, 2, true); }
void BM_Unwatched5x17(benchmark::State& s) { Enumerate(s, 5, 17, false); }
void BM_Watched5x17(benchmark::State& s) { Enumerate(s, 5, 17, true); }
BENCHMARK(BM_Unwatched20x2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Watched20x2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unwatched5x17)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Watched5x17)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
