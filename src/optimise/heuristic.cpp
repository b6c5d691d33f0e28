#include "optimise/heuristic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/channels.h"
#include "base/errors.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kVelko(R"t((' Velko ...',/))t");

// Repair and improvement steps together are bounded by the finite number
// of repair moves between improvements; this bound only guards against a
// cycle that the rounding of the budget sums could make in theory.
constexpr long kMaxSteps = 10'000'000;

constexpr float kPhaseOneStart = -1000000.0f;

}  // namespace

bool SelectByHeuristic(const OptimiserState& o, int budgets, std::vector<std::int32_t>* result) {
  const int n = o.candidateCount;
  const int nb = budgets;
  auto npv = [&](int p, int a) { return o.candidateTable[p][a][0]; };
  // use of candidate p (0-based), alternative a (0-based), lanes 0..nb-1.
  auto use = [&](int p, int a) { return &o.candidateTable[p][a][1]; };
  auto count = [&](int p) { return o.candidateAlternatives(p + 1); };

  float available[kMaxBudgets] = {};
  float committed[kMaxBudgets] = {};
  float excess[kMaxBudgets] = {};
  for (int i = 0; i < nb; ++i) available[i] = o.slack(i + 1);

  std::vector<std::int32_t> current(n, 0);  // 0-based alternatives
  std::vector<float> ratio(static_cast<std::size_t>(n) * kMaxAlternatives, 0.0f);

  // Phase 1: highest NPV, the first of equals.
  for (int p = 0; p < n; ++p) {
    float best = kPhaseOneStart;
    int chosen = -1;
    for (int a = 0; a < count(p); ++a)
      if (npv(p, a) > best) best = npv(p, a), chosen = a;
    if (chosen < 0) {
      // No NPV above the start: the highest NPV all the same (the first of
      // equals), or alternative 1 when no NPV compares at all.
      chosen = 0;
      for (int a = 1; a < count(p); ++a)
        if (npv(p, a) > npv(p, chosen)) chosen = a;
    }
    current[p] = chosen;
    for (int a = 0; a < count(p); ++a) {
      float weighted = 0.0f;
      const float* u = use(p, a);
      for (int i = 0; i < nb; ++i)
        if (available[i] != 0.0f) weighted = weighted + u[i] / available[i];
      if (weighted == 0.0f) weighted = 0.00001f;
      ratio[p * kMaxAlternatives + a] = npv(p, a) / weighted;
    }
    const float* u = use(p, chosen);
    for (int i = 0; i < nb; ++i) committed[i] = committed[i] + u[i];
  }
  bool overCommitted = false;
  for (int i = 0; i < nb; ++i)
    if (committed[i] > available[i]) overCommitted = true;
  if (!overCommitted) {
    result->assign(current.begin(), current.end());
    for (auto& a : *result) ++a;
    return true;
  }

  // Phase 2: best ratio. order[p][j] lists alternatives by ratio, ascending.
  std::vector<std::int32_t> order(static_cast<std::size_t>(n) * kMaxAlternatives, 0);
  std::vector<std::int32_t> rank(static_cast<std::size_t>(n) * kMaxAlternatives, 0);
  for (int p = 0; p < n; ++p) {
    std::int32_t* ord = &order[p * kMaxAlternatives];
    const float* rat = &ratio[p * kMaxAlternatives];
    const int m = count(p);
    for (int j = 0; j < m; ++j) ord[j] = j;
    for (int q = 1; q <= m - 1; ++q)
      for (int j = 0; j < m - q; ++j)
        if (rat[ord[j]] >= rat[ord[j + 1]]) std::swap(ord[j], ord[j + 1]);
    for (int j = 0; j < m; ++j) rank[p * kMaxAlternatives + ord[j]] = j;
    current[p] = ord[m - 1];
  }

  // Phase 3: repair, then improve; every change starts the step again.
  std::vector<float> penaltyRatio(n, 0.0f);
  std::vector<std::int32_t> list(n, 0);
  // committed and excess of the current alternatives; true when some
  // budget is over-committed.
  auto measure = [&] {
    for (int i = 0; i < nb; ++i) committed[i] = 0.0f;
    for (int p = 0; p < n; ++p) {
      const float* u = use(p, current[p]);
      for (int i = 0; i < nb; ++i) committed[i] = committed[i] + u[i];
    }
    bool any = false;
    for (int i = 0; i < nb; ++i) {
      excess[i] = committed[i] - available[i];
      if (excess[i] > 0.0f) any = true;
    }
    return any;
  };
  bool finished = false;
  for (long step = 0; step < kMaxSteps && !finished; ++step) {
    const bool anyExcess = measure();

    if (anyExcess) {
      bool anyNan = false;
      for (int p = 0; p < n; ++p) {
        const float* u = use(p, current[p]);
        float penalty = 0.0f;
        for (int i = 0; i < nb; ++i)
          penalty = penalty + (excess[i] > 0.0f ? excess[i] : 0.0f) * u[i];
        if (penalty == 0.0f) penalty = 1.0f;
        penaltyRatio[p] = npv(p, current[p]) / penalty;
        if (std::isnan(penaltyRatio[p])) anyNan = true;
        list[p] = p;
      }
      // Descending by penalty ratio, swapping only on strictly smaller:
      // equal ratios keep candidate order. A stable sort gives the same
      // list; with a NaN the ratios have no order and the bubble sort runs.
      if (!anyNan) {
        std::stable_sort(list.begin(), list.end(), [&](std::int32_t x, std::int32_t y) {
          return penaltyRatio[x] > penaltyRatio[y];
        });
      } else {
        for (bool swapped = true; swapped;) {
          swapped = false;
          for (int j = 0; j + 1 < n; ++j)
            if (penaltyRatio[list[j]] < penaltyRatio[list[j + 1]])
              std::swap(list[j], list[j + 1]), swapped = true;
        }
      }
      bool changed = false;
      for (int l = n - 1; l >= 0 && !changed; --l) {
        const int p = list[l];
        const float* cu = use(p, current[p]);
        const std::int32_t* ord = &order[p * kMaxAlternatives];
        for (int pos = rank[p * kMaxAlternatives + current[p]] - 1; pos >= 0; --pos) {
          const float* bu = use(p, ord[pos]);
          bool relieves = false;
          for (int i = 0; i < nb && !relieves; ++i)
            relieves = excess[i] > 0.0f && cu[i] > bu[i];
          if (relieves) {
            current[p] = ord[pos];
            changed = true;
            break;
          }
        }
      }
      if (!changed) return false;
      continue;
    }

    float bestGain = 0.0f;
    int bestP = -1, bestA = -1;
    for (int p = 0; p < n; ++p) {
      const float currentNpv = npv(p, current[p]);
      const float* cu = use(p, current[p]);
      for (int a = 0; a < count(p); ++a) {
        const float gain = npv(p, a) - currentNpv;
        if (!(gain > 0.0f && gain >= bestGain)) continue;
        const float* u = use(p, a);
        bool fits = true;
        for (int i = 0; i < nb && fits; ++i) fits = u[i] <= cu[i] - excess[i];
        if (fits) bestGain = gain, bestP = p, bestA = a;
      }
    }
    if (bestP < 0) {
      finished = true;
    } else {
      current[bestP] = bestA;
    }
  }
  // Stopped by the guard: the current alternatives stand if they fit.
  if (!finished && measure()) return false;
  result->assign(current.begin(), current.end());
  for (auto& a : *result) ++a;
  return true;
}

RunOutcome SolveByHeuristic(const OptimiserState& o, int budgets, const RunControl&) {
  RunOutcome r;
  const int K = o.candidateCount;
  if (K == 0) {
    r.feasible = r.proved = true;
    return r;
  }
  r.bound = std::numeric_limits<double>::infinity();
  std::vector<std::int32_t> current;
  if (!SelectByHeuristic(o, budgets, &current)) return r;
  r.feasible = true;
  float total = 0.0f;
  for (int k = 1; k <= K; ++k) {
    r.choice[k] = current[k - 1];
    if (current[k - 1] > 0) total = total + o.Candidate(k, current[k - 1], 0);
  }
  r.bestNpv = total;
  return r;
}

void HeuristicSelection(Session& s) {
  OptimiserState& o = s.optimiser;
  Write(s, kDefaultConsole, kVelko);
  const ProblemDefinition& d = s.problem.definition;
  const int budgets = d.resourceCount * d.periodCount;
  const RunOutcome r = SolveByHeuristic(o, budgets, RunControl());
  if (!r.feasible) {
    ReportError(s, 4, 4,
                "changing one project's alternative at a time, the heuristic found no selection "
                "within every limit; OPTI TOTE searches them all");
    o.optimisationFailed = 1;
    return;
  }
  for (int k = 1; k <= o.candidateCount; ++k)
    RecordChoice(s, o.candidateProject(k), r.choice[k]);
}

}  // namespace qor
