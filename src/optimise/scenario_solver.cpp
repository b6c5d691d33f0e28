/*
 * Solves one problem under many budget limits by handing the sets to worker threads, each with a
 * private copy of the candidate tables. For each set a worker first sets the slack, and only a set
 * that passes the limit checks goes on to the heuristic, the enumeration or the exact search. The
 * candidates' choice is then merged with the fixed projects and totalled, and a bound on the
 * candidates is turned into one on the whole network. The LP relaxation supplies a bound where the
 * chosen method has none. Workers share the read-only source tables, a counter of the next set and
 * the result array.
 */
#include "optimise/scenario_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "optimise/branch_and_bound.h"
#include "optimise/enumeration_core.h"
#include "optimise/enumeration_method.h"
#include "optimise/heuristic.h"
#include "optimise/mckp_lp.h"
#include "optimise/network_bound.h"
#include "optimise/worker_threads.h"

namespace qor {
namespace {

constexpr std::int32_t kEnumerationState = 3;
// As OPTI without a method word: fewer combinations than this enumerate.
constexpr double kEnumeratedCombinations = 2000000.0;

// A null flag means the run cannot be interrupted. Relaxed order is enough because the flag is
// only polled and guards no other data.
bool StopRaised(const ScenarioOptions& options) {
  return options.stop != nullptr && options.stop->load(std::memory_order_relaxed) != 0;
}

// The LP bound of the candidates at o's slack, for a solve that has none.
void BoundByLp(const OptimiserState& o, int budgets, ScenarioResult* r) {
  const LpRelaxation lp = SolveLpRelaxation(o, budgets);
  r->haveBound = lp.ok;
  r->bound = lp.bound;
}

// Expects the slack in *o to be set for these limits already. The early returns leave choice empty
// and the NPVs at 0, so a caller has to look at the result's flags before using them.
void SolveOne(const ScenarioTables& t, const ScenarioOptions& options, int threads,
              std::size_t openNodeBytes, OptimiserState* o, ScenarioResult* r) {
  const int K = o->candidateCount;
  std::vector<std::int32_t> candidateChoice(static_cast<std::size_t>(K), 0);
  if (StopRaised(options)) {
    // Stopped before it began: nothing is known of these limits.
    r->made = false;
    r->stopped = r->interrupted = true;
    return;
  }
  // Every method runs by the same control: this set's share of the threads,
  // the stop flag, the time limit and the clock; no progress calls.
  RunControl control = options;
  control.threads = threads;
  control.progress = nullptr;
  // With no candidates there is nothing to search: the fixed projects alone are the answer, and it
  // is proved.
  if (K == 0) {
    r->fits = r->proved = true;
  } else if (options.method == ScenarioMethod::kHeuristic) {
    const RunOutcome x = SolveByHeuristic(*o, t.budgets, control);
    r->firstSolution = x.feasible;
    if (!r->firstSolution) return;
    // The solvers number candidates from 1 and candidateChoice from 0, hence the shift.
    for (int k = 0; k < K; ++k) candidateChoice[static_cast<std::size_t>(k)] = x.choice[k + 1];
    r->fits = true;
    if (options.lpBound) BoundByLp(*o, t.budgets, r);
  } else if (options.method == ScenarioMethod::kEnumeration) {
    const EnumerationOutcome x = SolveByEnumeration(*o, t.budgets, control);
    r->stopped = !x.proved;
    // The enumeration does not say why it ended early, so the flag is read again: if it is up, the
    // stop counts as an interrupt, otherwise as the time limit.
    r->interrupted = r->stopped && StopRaised(options);
    r->fitting = x.fitting;
    r->proved = x.proved;
    if (r->stopped) BoundByLp(*o, t.budgets, r);
    if (x.feasible) {
      r->fits = true;
      for (int k = 0; k < K; ++k) candidateChoice[static_cast<std::size_t>(k)] = x.choice[k + 1];
    }
  } else {
    ExactOptions eo;
    // Assigns only the RunControl part of eo, so the other exact search options keep their
    // defaults.
    static_cast<RunControl&>(eo) = control;
    eo.openNodeBytes = openNodeBytes;
    const ExactResult x = SolveExactly(*o, t.budgets, eo);
    r->finite = x.finite;
    if (!x.finite) return;
    r->fits = x.feasible;
    r->proved = x.proved;
    r->stopped = !x.proved;
    r->interrupted = r->stopped && StopRaised(options);
    r->haveBound = !x.proved && std::isfinite(x.bound);
    r->bound = x.bound;
    // A search stopped before it had a finite bound falls back on the LP's.
    if (r->stopped && !r->haveBound) BoundByLp(*o, t.budgets, r);
    if (x.feasible)
      for (int k = 0; k < K; ++k) candidateChoice[static_cast<std::size_t>(k)] = x.choice[k + 1];
  }

  // As OPTI records it: the fixed projects, then the candidates' choice.
  r->choice = t.fixedAlternative;
  // Binary32 addition depends on order, so this sum runs in candidate order and the network total
  // below in project order. They are kept as separate sums, and neither is derived from the other.
  float candidateTotal = 0.0f;
  for (int k = 1; k <= K; ++k) {
    const std::int32_t a = candidateChoice[static_cast<std::size_t>(k - 1)];
    if (a <= 0) continue;
    r->choice[static_cast<std::size_t>(o->candidateProject(k) - 1)] = a;
    candidateTotal = candidateTotal + o->Candidate(k, a, 0);
  }
  r->candidateNpv = candidateTotal;
  // Maps a project back to its candidate row; 0 marks a project that is not a candidate and takes
  // its NPV from fixedNpv.
  std::vector<int> candidateOf(static_cast<std::size_t>(t.projects), 0);
  for (int k = 1; k <= K; ++k) candidateOf[static_cast<std::size_t>(o->candidateProject(k) - 1)] = k;
  float total = 0.0f;
  for (int p = 1; p <= t.projects; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    const std::int32_t a = r->choice[i];
    if (a <= 0) continue;
    total = total + (candidateOf[i] > 0 ? o->Candidate(candidateOf[i], a, 0) : t.fixedNpv[i]);
  }
  r->networkNpv = total;
  if (r->proved && r->fits) {
    r->haveNetworkBound = true;
    r->networkBound = total;
  } else if (r->haveBound && std::isfinite(r->bound)) {
    // The fixed projects' NPVs added, with the allowance for the rounding
    // of the two binary32 sums.
    r->haveNetworkBound = true;
    r->networkBound = NetworkBound(r->bound, *o, t.fixedNpv);
    // Rounding must not leave the bound under a total that has actually been reached.
    if (r->fits) r->networkBound = std::max(r->networkBound, static_cast<double>(total));
  }
}

}  // namespace

ScenarioMethod MethodFor(std::int32_t methodState, const OptimiserState& candidates) {
  if (methodState != kEnumerationState) return ScenarioMethod::kHeuristic;
  // The level limit is checked before counting, as the enumeration cannot hold more candidates
  // however few combinations they make.
  if (candidates.candidateCount > kMaxEnumerationLevels) return ScenarioMethod::kExact;
  double combinations = 1.0;
  for (int k = 1; k <= candidates.candidateCount; ++k)
    combinations *= std::max(1, candidates.candidateAlternatives(k));
  // If the level limit allows them, 20 candidates of two alternatives make 1048576 combinations
  // and are enumerated; 21 make 2097152 and go to the exact search.
  return combinations < kEnumeratedCombinations ? ScenarioMethod::kEnumeration
                                                : ScenarioMethod::kExact;
}

std::vector<ScenarioResult> SolveScenarios(const ScenarioTables& t,
                                           const std::vector<BudgetLimits>& limits,
                                           const ScenarioOptions& options) {
  const int n = static_cast<int>(limits.size());
  std::vector<ScenarioResult> results(limits.size());
  if (n == 0) return results;
  const int threads = std::max(1, options.threads);
  const int workers = std::min(n, threads);
  // Fewer sets than cores: each set's own search takes the cores left over.
  const int perSet = std::max(1, threads / workers);
  // Open nodes share 512 MiB among the workers, but each gets at least 64 MiB: 4 workers get 128
  // MiB each, and from 8 workers on it is 64 MiB each.
  const std::size_t openNodeBytes =
      std::max<std::size_t>(std::size_t{64} << 20, (std::size_t{512} << 20) / workers);
  std::atomic<int> next{0};
  auto work = [&] {
    // Each worker's own copy of the tables; only the slack differs by set.
    auto o = std::make_unique<OptimiserState>(*t.tables);
    // The atomic step gives each index to one worker, and results already has its full size, so
    // workers write to different elements without a lock.
    for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
      ScenarioResult& r = results[static_cast<std::size_t>(i)];
      r.check = SetSlack(t, limits[static_cast<std::size_t>(i)], o.get());
      // A failed check may leave part of the slack from an earlier set, so such a set must not be
      // solved.
      if (r.check == LimitCheck::kPasses) SolveOne(t, options, perSet, openNodeBytes, o.get(), &r);
    }
  };
  RunTogether(workers, [&](int) { work(); }, options.threadStarter);
  return results;
}

// Copies the tables into flat arrays in double, solves the LP for its multipliers, then computes
// the bound from those multipliers rather than taking the solver's own value. Every early return
// hands back ok false.
LpRelaxation SolveLpRelaxation(const OptimiserState& o, int budgets) {
  LpRelaxation lp;
  const int K = o.candidateCount, m = budgets;
  if (K == 0 || m < 1 || m > kMaxBudgets) return lp;
  constexpr int kStride = kMaxAlternatives;
  std::vector<int> count(static_cast<std::size_t>(K));
  std::vector<double> p(static_cast<std::size_t>(K) * kStride, 0.0);
  // The use of budget i by alternative a of candidate k is at (k * kStride + a) * m + i, counting
  // from 0.
  std::vector<double> w(static_cast<std::size_t>(K) * kStride * m, 0.0);
  std::vector<double> cap(static_cast<std::size_t>(m));
  std::vector<std::uint32_t> allowed(static_cast<std::size_t>(K));
  std::vector<int> keys(static_cast<std::size_t>(K), 0);
  for (int i = 0; i < m; ++i) {
    cap[static_cast<std::size_t>(i)] = o.slack(i + 1);
    if (!std::isfinite(cap[static_cast<std::size_t>(i)])) return lp;
  }
  for (int k = 0; k < K; ++k) {
    const int c = std::clamp(o.candidateAlternatives(k + 1), 1, kMaxAlternatives);
    count[static_cast<std::size_t>(k)] = c;
    // One bit for each alternative the LP may use: 3 alternatives give binary 111.
    allowed[static_cast<std::size_t>(k)] = (1u << c) - 1u;
    double least = HUGE_VAL;
    for (int a = 0; a < c; ++a) {
      const std::size_t v = static_cast<std::size_t>(k * kStride + a);
      p[v] = o.Candidate(k + 1, a + 1, 0);
      if (!std::isfinite(p[v])) return lp;
      double use = 0.0;
      for (int i = 0; i < m; ++i) {
        const double u = o.Candidate(k + 1, a + 1, i + 1);
        if (!std::isfinite(u)) return lp;
        w[v * m + i] = u;
        // Use is weighed against the slack so that budgets of different size compare: 20 of a
        // slack of 100 adds 0.2. The floor avoids dividing by a slack of 0.
        use += u / std::max(std::fabs(cap[static_cast<std::size_t>(i)]), 1e-9);
      }
      // Start from each candidate's alternative of least use, as the exact
      // search does.
      if (use < least) least = use, keys[static_cast<std::size_t>(k)] = a;
    }
  }
  MckpLp solver(K, m, kStride, count.data(), p.data(), w.data(), cap.data());
  LpBasis basis;
  solver.Initial(keys.data(), &basis);
  std::vector<double> pi(static_cast<std::size_t>(m), 0.0);
  if (!solver.Solve(allowed.data(), 1000000, &basis, pi.data())) return lp;
  // The Lagrangian value at the multipliers: a bound whatever they are,
  // and the LP's optimum at optimal ones.
  double bound = 0.0;
  for (int i = 0; i < m; ++i) {
    // The bound holds only for multipliers that are not negative, so a small negative one from
    // rounding is raised to 0.
    pi[static_cast<std::size_t>(i)] = std::max(0.0, pi[static_cast<std::size_t>(i)]);
    bound += pi[static_cast<std::size_t>(i)] * cap[static_cast<std::size_t>(i)];
  }
  for (int k = 0; k < K; ++k) {
    // Each candidate takes its best alternative after paying for its use. With a multiplier of 2,
    // an NPV of 50 using 10 is worth 30; a slack of 15 adds another 30, for a bound of 60.
    double best = -HUGE_VAL;
    for (int a = 0; a < count[static_cast<std::size_t>(k)]; ++a) {
      const std::size_t v = static_cast<std::size_t>(k * kStride + a);
      double value = p[v];
      for (int i = 0; i < m; ++i) value -= pi[static_cast<std::size_t>(i)] * w[v * m + i];
      best = std::max(best, value);
    }
    bound += best;
  }
  lp.ok = std::isfinite(bound);
  lp.bound = bound;
  lp.multiplier = std::move(pi);
  return lp;
}

}  // namespace qor
