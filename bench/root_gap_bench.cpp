// The root of the exact search on the generated families: the LP bound
// against the heuristic's programme, how many alternatives the root's
// reduced costs leave, and the surrogate relaxation (the budgets combined
// with whole-number multipliers near the LP's duals into one row, the
// multiple-choice knapsack on it solved exactly by dynamic programming on
// its whole-number weights) as a bound beside the LP's. Each case runs
// once; the counters hold the figures (the surrogate only where the uses
// and limits are whole numbers, not in the loose road family). RG_BINS caps the table of the
// dynamic programme (2^26 entries unless told).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "optimise/exact/exact_problem.h"
#include "optimise/exact/root_cuts.h"
#include "optimise/heuristic.h"
#include "optimise/optimiser_state.h"
#include "optimise/scenario_solver.h"
#include "problem_generator.h"

namespace qor {
namespace {

double HeuristicNpv(const OptimiserState& o, int budgets) {
  std::vector<std::int32_t> choice;
  if (!SelectByHeuristic(o, budgets, &choice)) return 0.0;
  float total = 0.0f;
  for (int k = 1; k <= o.candidateCount; ++k) total = total + o.Candidate(k, choice[k - 1], 0);
  return total;
}

struct Surrogate {
  double bound = 0.0;
  double bins = 0.0;
  double seconds = 0.0;
};

// The exact optimum of max sum p subject to one row sum mu.w <= mu.cap,
// one alternative per candidate, for whole-number figures: a bound on
// every selection that fits the budgets, for any multipliers mu >= 0.
Surrogate SurrogateBound(const OptimiserState& o, int budgets, const std::vector<double>& pi,
                         std::int64_t maxBins) {
  Surrogate s;
  const auto start = std::chrono::steady_clock::now();
  const int K = o.candidateCount;
  double top = 0.0;
  for (double v : pi) top = std::max(top, v);
  if (!(top > 0.0)) return s;
  for (int k = 1; k <= K; ++k)
    for (int a = 1; a <= o.candidateAlternatives(k); ++a)
      for (int i = 1; i <= budgets; ++i)
        if (o.Candidate(k, a, i) != std::floor(o.Candidate(k, a, i))) return s;  // not whole
  for (int i = 1; i <= budgets; ++i)
    if (o.slack(i) != std::floor(o.slack(i))) return s;
  // Whole multipliers at the finest resolution whose table fits.
  for (double resolution = 4096.0; resolution >= 1.0; resolution /= 2.0) {
    std::vector<std::int64_t> mu;
    for (int i = 0; i < budgets; ++i) mu.push_back(std::llround(pi[i] / top * resolution));
    std::int64_t capacity = 0;
    std::vector<std::int64_t> least(static_cast<std::size_t>(K), 0);
    std::vector<std::vector<std::int64_t>> weight(static_cast<std::size_t>(K));
    for (int i = 0; i < budgets; ++i)
      capacity += mu[i] * static_cast<std::int64_t>(o.slack(i + 1));
    for (int k = 1; k <= K; ++k) {
      auto& w = weight[static_cast<std::size_t>(k - 1)];
      for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
        std::int64_t sum = 0;
        for (int i = 0; i < budgets; ++i)
          sum += mu[i] * static_cast<std::int64_t>(o.Candidate(k, a, i + 1));
        w.push_back(sum);
      }
      least[static_cast<std::size_t>(k - 1)] = *std::min_element(w.begin(), w.end());
      capacity -= least[static_cast<std::size_t>(k - 1)];
    }
    if (capacity < 0) return s;  // nothing fits
    if (capacity + 1 > maxBins) continue;
    const std::size_t n = static_cast<std::size_t>(capacity) + 1;
    constexpr double kNone = -1e300;
    std::vector<double> f(n, 0.0), g(n);
    for (int k = 1; k <= K; ++k) {
      std::fill(g.begin(), g.end(), kNone);
      const auto& w = weight[static_cast<std::size_t>(k - 1)];
      for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
        const std::size_t shift = static_cast<std::size_t>(w[static_cast<std::size_t>(a - 1)] -
                                                           least[static_cast<std::size_t>(k - 1)]);
        if (shift >= n) continue;
        const double p = o.Candidate(k, a, 0);
        for (std::size_t b = shift; b < n; ++b) g[b] = std::max(g[b], f[b - shift] + p);
      }
      std::swap(f, g);
    }
    s.bound = f[n - 1];
    s.bins = static_cast<double>(n);
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s;
  }
  return s;
}

void Root(benchmark::State& state, const bench::GeneratedProblem& g) {
  const OptimiserState& o = *g.state;
  const char* bins = std::getenv("RG_BINS");
  const std::int64_t maxBins = bins != nullptr ? std::atoll(bins) : (std::int64_t{1} << 22);
  LpRelaxation lp;
  Surrogate s;
  for (auto _ : state) {
    lp = SolveLpRelaxation(o, g.budgets);
    s = SurrogateBound(o, g.budgets, lp.multiplier, maxBins);
  }
  const double heuristic = HeuristicNpv(o, g.budgets);
  const char* given = std::getenv("RG_BEST");
  const double incumbent = given != nullptr ? std::atof(given) : heuristic;
  // Alternatives that the reduced cost at the LP's multipliers does not put
  // below the incumbent.
  int left = 0, free = 0;
  for (int k = 1; k <= o.candidateCount; ++k) {
    std::vector<double> rp;
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
      double v = o.Candidate(k, a, 0);
      for (int i = 0; i < g.budgets; ++i) v -= lp.multiplier[i] * o.Candidate(k, a, i + 1);
      rp.push_back(v);
    }
    const double best = *std::max_element(rp.begin(), rp.end());
    int kept = 0;
    for (double v : rp) kept += lp.bound - (best - v) >= incumbent ? 1 : 0;
    left += kept;
    free += kept > 1 ? 1 : 0;
  }
  // The root's cuts (RG_CUT_ROUNDS rounds, RG_CUT_ROWS rows, 20 and 24
  // unless told).
  SearchTuning tuning;
  const char* rounds = std::getenv("RG_CUT_ROUNDS");
  const char* rows = std::getenv("RG_CUT_ROWS");
  tuning.cutRounds = rounds != nullptr ? std::atoi(rounds) : 20;
  if (rows != nullptr) tuning.cutRows = std::atoi(rows);
  ExactProblem problem;
  RootCutsOutcome cuts;
  const auto cutStart = std::chrono::steady_clock::now();
  Incumbent seed;
  if (problem.Build(o, g.budgets)) {
    PrimalHeuristics primal(problem);
    primal.Seed();
    seed = primal.incumbent();
    cuts = AddRootCuts(&problem, tuning, &seed, [] { return false; });
  }
  state.counters["cut_incumbent"] = seed.have ? seed.best : 0.0;
  state.counters["cut_removed"] = cuts.removed;
  state.counters["cut_seconds"] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - cutStart).count();
  state.counters["cut_bound"] = cuts.boundAfter;
  state.counters["cut_lp_bound"] = cuts.boundBefore;
  state.counters["cuts"] = cuts.cuts;
  state.counters["cut_rounds"] = cuts.rounds;
  state.counters["lp_bound"] = lp.bound;
  state.counters["heuristic"] = heuristic;
  state.counters["lp_gap_pct"] = 100.0 * (lp.bound - incumbent) / incumbent;
  state.counters["surrogate"] = s.bound;
  state.counters["dp_bins"] = s.bins;
  state.counters["dp_seconds"] = s.seconds;
  state.counters["alternatives_left"] = left;
  state.counters["free_candidates"] = free;
}

void BM_RoadRoot(benchmark::State& state) {
  Root(state, bench::RoadProblem(static_cast<std::uint64_t>(state.range(0))));
}
BENCHMARK(BM_RoadRoot)->DenseRange(1, 3)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RoadLooseRoot(benchmark::State& state) {
  Root(state, bench::RoadLooseProblem(static_cast<std::uint64_t>(state.range(0))));
}
BENCHMARK(BM_RoadLooseRoot)->DenseRange(1, 2)->Iterations(1)->Unit(benchmark::kSecond);

void BM_UncorrelatedTightRoot(benchmark::State& state) {
  Root(state, bench::UncorrelatedProblem(static_cast<std::uint64_t>(state.range(0))));
}
BENCHMARK(BM_UncorrelatedTightRoot)->DenseRange(1, 2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qor
