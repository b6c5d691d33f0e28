// The exact method on generated problems: road-shaped ones must be proved
// within 10 s, tight uncorrelated ones must come within 0.5 % of the bound
// within 60 s (BB_SECONDS changes the 60 s of the road and tight families
// for a quick run or a longer one). Each case runs
// once; the counters show the figures per problem. BB_THREADS sets the
// number of worker threads (8 unless told); BB_TIES=apart or alongside
// chooses how ties are searched (else the search chooses); BB_OPEN_MB sets
// the memory the open nodes may hold, in megabytes. BB_NODES stops
// every search after that many nodes instead of at a time limit, so two
// builds can be compared node for node. BB_CUT_ROUNDS, BB_CUT_ROWS,
// BB_KEEP_CUTS, BB_RESTARTS, BB_RESTART_GAIN, BB_PAIRS, BB_SPLIT,
// BB_STRONG and BB_PASS_STRONG set the tuning of the same names in
// search_tuning.h, to weigh what each gives.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "optimise/branch_and_bound.h"
#include "optimise/heuristic.h"
#include "problem_generator.h"

namespace qor {
namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double HeuristicNpv(const OptimiserState& o, int budgets) {
  std::vector<std::int32_t> choice;
  if (!SelectByHeuristic(o, budgets, &choice)) return 0.0;
  float total = 0.0f;
  for (int k = 1; k <= o.candidateCount; ++k) total = total + o.Candidate(k, choice[k - 1], 0);
  return total;
}

// Stops the search once it has counted `limit` nodes: the progress call
// comes at every node when its interval is zero.
struct NodeLimit {
  long long limit;
  std::atomic<int> stop{0};
};

void StopAtNodeLimit(void* context, const ExactProgress& progress) {
  auto* l = static_cast<NodeLimit*>(context);
  if (progress.nodes >= l->limit) l->stop.store(1, std::memory_order_relaxed);
}

// BB_PROGRESS: the search's progress on standard error every second.
void ShowProgress(void*, const ExactProgress& p) {
  std::fprintf(stderr, "%7.1f s %10lld nodes  best %.3f  bound %.3f  gap %.4f %%  %.0f MB\n",
               p.seconds, p.nodes, static_cast<double>(p.bestNpv), p.bound,
               100.0 * (p.bound - p.bestNpv) / p.bestNpv, PeakMegabytes());
}

void Solve(benchmark::State& state, const bench::GeneratedProblem& g, double seconds) {
  ExactOptions options;
  options.timeLimitSeconds = seconds;
  const char* threads = std::getenv("BB_THREADS");
  options.threads = threads != nullptr ? std::atoi(threads) : 8;
  const char* ties = std::getenv("BB_TIES");
  if (ties != nullptr && std::string(ties) == "apart") options.ties = ExactOptions::Ties::kApart;
  if (ties != nullptr && std::string(ties) == "alongside") options.ties = ExactOptions::Ties::kAlongside;
  const char* open = std::getenv("BB_OPEN_MB");
  if (open != nullptr) options.openNodeBytes = static_cast<std::size_t>(std::atoll(open)) << 20;
  // BB_CUT_ROUNDS, BB_CUT_ROWS and BB_RESTARTS override the root's cuts
  // and the restarts (search_tuning.h), to weigh what they give.
  if (const char* v = std::getenv("BB_CUT_ROUNDS")) options.tuning.cutRounds = std::atoi(v);
  if (const char* v = std::getenv("BB_CUT_ROWS")) options.tuning.cutRows = std::atoi(v);
  if (const char* v = std::getenv("BB_RESTARTS")) options.tuning.restarts = std::atoi(v);
  if (const char* v = std::getenv("BB_RESTART_GAIN")) options.tuning.restartGain = std::atof(v);
  if (const char* v = std::getenv("BB_STRONG")) options.tuning.strongBranchDepth = std::atoi(v);
  if (const char* v = std::getenv("BB_PASS_STRONG")) options.tuning.passStrongBranchDepth = std::atoi(v);
  if (const char* v = std::getenv("BB_PAIRS")) options.tuning.pairSwitches = std::atoi(v);
  if (const char* v = std::getenv("BB_SPLIT")) options.tuning.splitInTwo = std::atoi(v) != 0;
  if (const char* v = std::getenv("BB_KEEP_CUTS")) options.tuning.keepCutRows = std::atoi(v) != 0;
  const char* nodes = std::getenv("BB_NODES");
  NodeLimit limit{nodes != nullptr ? std::atoll(nodes) : 0};
  if (limit.limit > 0) {
    options.timeLimitSeconds = 0.0;
    options.stop = &limit.stop;
    options.progress = &StopAtNodeLimit;
    options.context = &limit;
    options.progressSeconds = 0.0;
  }
  if (std::getenv("BB_PROGRESS") != nullptr && limit.limit == 0) {
    options.progress = &ShowProgress;
    options.progressSeconds = 1.0;
  }
  ExactResult r;
  double elapsed = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    r = SolveExactly(*g.state, g.budgets, options);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(r);
  }
  const double heuristic = HeuristicNpv(*g.state, g.budgets);
  state.counters["proved"] = r.proved;
  state.counters["nodes"] = static_cast<double>(r.nodes);
  state.counters["best"] = r.bestNpv;
  state.counters["bound"] = r.bound;
  state.counters["gap_pct"] = r.feasible ? 100.0 * (r.bound - r.bestNpv) / r.bestNpv : 100.0;
  state.counters["heur_below_pct"] =
      r.feasible ? 100.0 * (r.bestNpv - heuristic) / r.bestNpv : 0.0;
  state.counters["seconds"] = elapsed;
  state.counters["threads"] = options.threads;
  state.counters["peak_MB"] = PeakMegabytes();
}

double SecondsOr(double seconds) {
  const char* limit = std::getenv("BB_SECONDS");
  return limit != nullptr ? std::atof(limit) : seconds;
}

// The road family of 400 x 17 x 24 whose capital binds: to be proved
// within 10 s; each run stops at 60 s (BB_SECONDS) to show how far it got.
void BM_RoadProblem(benchmark::State& state) {
  const auto g = bench::RoadProblem(static_cast<std::uint64_t>(state.range(0)));
  Solve(state, g, SecondsOr(60.0));
}
BENCHMARK(BM_RoadProblem)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kSecond);

// The loose road family, whose capital hardly binds: proved in seconds.
void BM_RoadLooseProblem(benchmark::State& state) {
  const auto g = bench::RoadLooseProblem(static_cast<std::uint64_t>(state.range(0)));
  Solve(state, g, 10.0);
}
BENCHMARK(BM_RoadLooseProblem)->DenseRange(1, 8)->Iterations(1)->Unit(benchmark::kSecond);

void BM_UncorrelatedTight(benchmark::State& state) {
  const auto g = bench::UncorrelatedProblem(static_cast<std::uint64_t>(state.range(0)));
  Solve(state, g, SecondsOr(60.0));
}
BENCHMARK(BM_UncorrelatedTight)->DenseRange(1, 3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qor
