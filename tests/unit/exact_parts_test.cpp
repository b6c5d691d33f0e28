// The exact search's parts on their own: the domain's propagation against
// the enumeration of every selection, the relaxation's bound against the
// LP optimum found by going through every basis, the cuts and the root's
// narrowing against every selection, the incumbent against the
// enumeration's order, and the order of the node queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/problem_generator.h"
#include "optimise/exact/domain.h"
#include "optimise/exact/exact_problem.h"
#include "optimise/exact/gomory_separator.h"
#include "optimise/exact/open_nodes.h"
#include "optimise/exact/primal_heuristics.h"
#include "optimise/exact/relaxation.h"
#include "optimise/exact/root_cuts.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

// Small problems with whole figures: K candidates of 2 to maxAlt
// alternatives, some needs negative when `negative`, slacks from loose
// to tight or met exactly. No two candidates are alike, so the domain's ordering of
// identical candidates does not come in.
std::unique_ptr<OptimiserState> SmallProblem(bench::Random& rng, int K, int maxAlt, int budgets,
                                             bool negative) {
  auto o = std::make_unique<OptimiserState>();
  o->candidateCount = K;
  for (int k = 1; k <= K; ++k) {
    const int n = 2 + rng.Below(maxAlt - 1);
    o->candidateProject(k) = k;
    o->candidateAlternatives(k) = n;
    for (int a = 1; a <= n; ++a) {
      o->Candidate(k, a, 0) = static_cast<float>(rng.Below(60) - 10) + 100.0f * k;
      for (int i = 1; i <= budgets; ++i)
        o->Candidate(k, a, i) = static_cast<float>(negative ? rng.Below(12) - 3 : rng.Below(10));
    }
  }
  // Now and then a slack that some selection meets exactly, which fits.
  std::vector<int> some(K);
  for (int k = 0; k < K; ++k) some[k] = 1 + rng.Below(o->candidateAlternatives(k + 1));
  for (int i = 1; i <= budgets; ++i) {
    o->slack(i) = std::floor(static_cast<float>(4.5 * K * rng.Uniform(0.15, 1.0)));
    if (rng.Below(2) == 0) {
      float use = 0.0f;
      for (int k = 0; k < K; ++k) use = use + o->Candidate(k + 1, some[k], i);
      o->slack(i) = use;
    }
  }
  return o;
}

// The enumeration's test of fit: binary32 sums in candidate order against
// the slack. choice[k] is 0-based.
bool Fits(const OptimiserState& o, int budgets, const std::vector<int>& choice) {
  for (int i = 1; i <= budgets; ++i) {
    float use = 0.0f;
    for (int k = 0; k < o.candidateCount; ++k) use = use + o.Candidate(k + 1, choice[k] + 1, i);
    if (use > o.slack(i)) return false;
  }
  return true;
}

// Calls visit(choice) for every selection within masks (0-based choices).
template <typename Visit>
void EverySelection(const std::vector<std::uint32_t>& masks, Visit visit) {
  const int K = static_cast<int>(masks.size());
  std::vector<int> choice(K, 0);
  std::function<void(int)> walk = [&](int k) {
    if (k == K) return visit(choice);
    for (std::uint32_t bits = masks[k]; bits != 0; bits &= bits - 1) {
      choice[k] = __builtin_ctz(bits);
      walk(k + 1);
    }
  };
  walk(0);
}

// Random masks: each candidate keeps a random non-empty subset of its
// alternatives (now and then one alone, which fixes it).
std::vector<std::uint32_t> RandomMasks(bench::Random& rng, const OptimiserState& o) {
  std::vector<std::uint32_t> masks(o.candidateCount);
  for (int k = 0; k < o.candidateCount; ++k) {
    const std::uint32_t all = (1u << o.candidateAlternatives(k + 1)) - 1u;
    std::uint32_t m = all & static_cast<std::uint32_t>(rng.Next());
    if (rng.Below(4) == 0) m = 1u << rng.Below(o.candidateAlternatives(k + 1));
    masks[k] = m != 0 ? m : all;
  }
  return masks;
}

// Propagation may remove only what cannot fit: every selection within the
// masks that fits in binary32 survives it, and when it reports that
// nothing fits, nothing does. Undo brings every mask back, and the fixed
// sums are those of the candidates it fixed.
TEST(ExactDomain, PropagationKeepsEveryFittingSelection) {
  bench::Random rng(5);
  int narrowed = 0, emptied = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int budgets = 1 + rng.Below(3);
    auto o = SmallProblem(rng, 3 + rng.Below(5), 5, budgets, trial % 2 == 1);
    ExactProblem problem;
    ASSERT_TRUE(problem.Build(*o, budgets));
    if (std::any_of(problem.nextSame().begin(), problem.nextSame().end(),
                    [](int n) { return n >= 0; }))
      continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    Domain domain(problem);
    domain.Restore(nullptr);
    const int K = problem.K();
    const std::vector<std::uint32_t> masks = RandomMasks(rng, *o);
    bool changed = false;
    for (int k = 0; k < K; ++k) ASSERT_TRUE(domain.Restrict(0, k, masks[k], &changed));
    bool any = false, kept = true;
    std::vector<std::uint32_t> before(K);
    for (int k = 0; k < K; ++k) before[k] = domain.allowed(k);
    const bool fits = domain.Propagate(0, &changed);
    EverySelection(masks, [&](const std::vector<int>& choice) {
      if (!Fits(*o, budgets, choice)) return;
      any = true;
      for (int k = 0; k < K; ++k) kept = kept && (domain.allowed(k) >> choice[k] & 1u) != 0;
    });
    if (!fits) {
      EXPECT_FALSE(any) << "propagation found no room where a selection fits";
      ++emptied;
    } else {
      EXPECT_TRUE(kept) << "propagation removed an alternative of a fitting selection";
      int free = 0;
      double npv = 0.0;
      std::vector<double> use(problem.m(), 0.0);
      for (int k = 0; k < K; ++k) {
        narrowed += domain.allowed(k) != before[k];
        if (domain.fixed(k) < 0) {
          ++free;
          continue;
        }
        EXPECT_EQ(domain.allowed(k), 1u << domain.fixed(k));
        npv += problem.P(k, domain.fixed(k));
        for (int r = 0; r < problem.m(); ++r) use[r] += problem.W(k, domain.fixed(k))[r];
      }
      EXPECT_EQ(domain.freeCount(), free);
      EXPECT_DOUBLE_EQ(domain.fixedNpv(0), npv);
      for (int r = 0; r < problem.m(); ++r) EXPECT_DOUBLE_EQ(domain.fixedUse(0)[r], use[r]);
    }
    domain.Undo(0);
    EXPECT_EQ(domain.freeCount(), K);
    for (int k = 0; k < K; ++k) {
      EXPECT_EQ(domain.allowed(k), (1u << o->candidateAlternatives(k + 1)) - 1u);
      EXPECT_EQ(domain.fixed(k), -1);
    }
  }
  // The problems are tight enough that propagation has work to do.
  EXPECT_GT(narrowed, 50);
  EXPECT_GT(emptied, 5);
}

// The LP optimum over the allowed alternatives by going through every
// basis: a key alternative per candidate and `rows` more basic variables
// (non-key alternatives or slacks), the rows met with equality by the
// rest. -infinity when no point fits. rows <= 2.
double BruteForceLp(const ExactProblem& problem, const Domain& domain) {
  const int K = problem.K(), m = problem.m();
  double best = -std::numeric_limits<double>::infinity();
  std::vector<int> key(K, 0);
  struct Var {
    int k, a;  // a < 0: the slack of row k
  };
  std::function<void(int)> keys = [&](int k) {
    if (k < K) {
      for (std::uint32_t bits = domain.allowed(k); bits != 0; bits &= bits - 1) {
        key[k] = __builtin_ctz(bits);
        keys(k + 1);
      }
      return;
    }
    double rhs[2], base = 0.0;
    for (int r = 0; r < m; ++r) rhs[r] = problem.cap()[r];
    for (int j = 0; j < K; ++j) {
      base += problem.P(j, key[j]);
      for (int r = 0; r < m; ++r) rhs[r] -= problem.W(j, key[j])[r];
    }
    std::vector<Var> vars;
    for (int r = 0; r < m; ++r) vars.push_back({r, -1});
    for (int j = 0; j < K; ++j)
      for (std::uint32_t bits = domain.allowed(j); bits != 0; bits &= bits - 1)
        if (__builtin_ctz(bits) != key[j]) vars.push_back({j, __builtin_ctz(bits)});
    auto column = [&](const Var& v, int r) {
      if (v.a < 0) return v.k == r ? 1.0 : 0.0;
      return problem.W(v.k, v.a)[r] - problem.W(v.k, key[v.k])[r];
    };
    auto gain = [&](const Var& v) {
      return v.a < 0 ? 0.0 : problem.P(v.k, v.a) - problem.P(v.k, key[v.k]);
    };
    const double eps = 1e-9;
    auto consider = [&](const std::vector<Var>& basic, const std::vector<double>& x) {
      std::vector<double> share(K, 0.0);
      double value = base;
      for (std::size_t j = 0; j < basic.size(); ++j) {
        if (x[j] < -eps) return;
        if (basic[j].a >= 0) share[basic[j].k] += x[j];
        value += gain(basic[j]) * x[j];
      }
      for (int j = 0; j < K; ++j)
        if (share[j] > 1.0 + eps) return;
      best = std::max(best, value);
    };
    const int n = static_cast<int>(vars.size());
    for (int p = 0; p < n; ++p) {
      if (m == 1) {
        const double c = column(vars[p], 0);
        if (std::fabs(c) > eps) consider({vars[p]}, {rhs[0] / c});
        continue;
      }
      for (int q = p + 1; q < n; ++q) {
        const double a = column(vars[p], 0), b = column(vars[q], 0);
        const double c = column(vars[p], 1), d = column(vars[q], 1);
        const double det = a * d - b * c;
        if (std::fabs(det) < eps) continue;
        consider({vars[p], vars[q]},
                 {(rhs[0] * d - b * rhs[1]) / det, (a * rhs[1] - c * rhs[0]) / det});
      }
    }
  };
  keys(0);
  return best;
}

// The relaxation's bound is the Lagrangian value at the LP's multipliers:
// at the LP optimum it equals the LP optimum over the allowed
// alternatives, and it is never below it.
TEST(ExactRelaxation, BoundIsTheLpOptimumOverTheAllowedAlternatives) {
  bench::Random rng(2026);
  int compared = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int budgets = 1 + rng.Below(2);
    auto o = SmallProblem(rng, 2 + rng.Below(4), 4, budgets, trial % 3 == 2);
    ExactProblem problem;
    ASSERT_TRUE(problem.Build(*o, budgets));
    SCOPED_TRACE("trial " + std::to_string(trial));
    Domain domain(problem);
    domain.Restore(nullptr);
    const std::vector<std::uint32_t> masks = RandomMasks(rng, *o);
    bool changed = false;
    if (trial % 2 == 1) {
      for (int k = 0; k < problem.K(); ++k) ASSERT_TRUE(domain.Restrict(0, k, masks[k], &changed));
    }
    const double lp = BruteForceLp(problem, domain);
    if (!std::isfinite(lp)) continue;  // no point fits: any bound is sound
    Relaxation relaxation(problem);
    relaxation.Start(nullptr);
    const double bound = relaxation.Bound(domain, 0, 100000);
    const double tolerance = 1e-7 * (1.0 + std::fabs(lp));
    EXPECT_GE(bound, lp - tolerance);
    EXPECT_LE(bound, lp + tolerance);
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

// Small problems whose uses are whole numbers (the slacks of the budget
// rows are then whole too) or, in every fourth trial, tenths, which are
// not.
std::unique_ptr<OptimiserState> CutProblem(bench::Random& rng, int trial, int budgets) {
  auto o = SmallProblem(rng, 3 + rng.Below(5), 5, budgets, trial % 3 == 2);
  if (trial % 4 == 3) {
    for (int k = 1; k <= o->candidateCount; ++k)
      for (int a = 1; a <= o->candidateAlternatives(k); ++a)
        for (int i = 1; i <= budgets; ++i) o->Candidate(k, a, i) *= 0.1f;
    for (int i = 1; i <= budgets; ++i) o->slack(i) *= 0.1f;
  }
  return o;
}

// Row r's use in a selection (0-based choices), summed in double.
double RowUse(const ExactProblem& problem, const std::vector<int>& choice, int r) {
  double use = 0.0;
  for (int k = 0; k < problem.K(); ++k) use += problem.W(k, choice[k])[r];
  return use;
}

std::vector<std::uint32_t> EveryAlternative(const OptimiserState& o) {
  std::vector<std::uint32_t> masks;
  for (int k = 1; k <= o.candidateCount; ++k)
    masks.push_back((1u << o.candidateAlternatives(k)) - 1u);
  return masks;
}

// Every Gomory cut of the root's LP holds for every selection that fits
// the budgets in binary32, with whole slacks and with fractional ones,
// and with the cuts as rows the LP's bound is no higher.
TEST(ExactSeparator, GomoryCutsHoldForEverySelectionThatFits) {
  bench::Random rng(31);
  int cuts = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int budgets = 1 + rng.Below(3);
    auto o = CutProblem(rng, trial, budgets);
    ExactProblem problem;
    ASSERT_TRUE(problem.Build(*o, budgets));
    SCOPED_TRACE("trial " + std::to_string(trial));
    Domain domain(problem);
    domain.Restore(nullptr);
    Relaxation relaxation(problem);
    relaxation.Start(nullptr);
    const double lp = relaxation.Bound(domain, 0, 100000);
    std::vector<Cut> found;
    GomorySeparator separator;
    separator.Separate(SeparationContext{problem, domain, relaxation, 0}, &found);
    cuts += static_cast<int>(found.size());
    EverySelection(EveryAlternative(*o), [&](const std::vector<int>& choice) {
      if (!Fits(*o, budgets, choice)) return;
      for (const Cut& cut : found) {
        double lhs = 0.0;
        for (const Cut::Term& t : cut.terms) lhs += choice[t.k] == t.a ? t.coefficient : 0.0;
        ASSERT_LE(lhs, cut.rhs);
      }
    });
    // With the cuts as rows the LP's bound can only fall.
    ASSERT_TRUE(problem.AddRows(found));
    Domain cutDomain(problem);
    cutDomain.Restore(nullptr);
    Relaxation cutRelaxation(problem);
    cutRelaxation.Start(nullptr);
    EXPECT_LE(cutRelaxation.Bound(cutDomain, 0, 100000), lp + 1e-7 * (1.0 + std::fabs(lp)));
  }
  EXPECT_GT(cuts, 50);
}

// The root's rounds (cuts, the incumbent improved, alternatives taken out
// by reduced cost) keep every selection that fits and totals at least the
// incumbent: within the alternatives left and within every cut row.
TEST(ExactRootCuts, KeepEverySelectionAsGoodAsTheIncumbent) {
  bench::Random rng(47);
  int cutRows = 0, removed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int budgets = 1 + rng.Below(3);
    auto o = CutProblem(rng, trial, budgets);
    ExactProblem problem;
    ASSERT_TRUE(problem.Build(*o, budgets));
    SCOPED_TRACE("trial " + std::to_string(trial));
    PrimalHeuristics seed(problem);
    seed.Seed();
    Incumbent incumbent = seed.incumbent();
    SearchTuning tuning;
    tuning.keepCutRows = true;
    tuning.cutRounds = 12;
    const RootCutsOutcome outcome =
        AddRootCuts(&problem, tuning, &incumbent, [] { return false; });
    removed += outcome.removed;
    cutRows += problem.m() - problem.budgetRows();
    if (incumbent.have) {
      std::vector<int> zeroBased(incumbent.choice.begin() + 1, incumbent.choice.end());
      for (int& a : zeroBased) --a;
      EXPECT_TRUE(Fits(*o, budgets, zeroBased));
    }
    EverySelection(EveryAlternative(*o), [&](const std::vector<int>& choice) {
      if (!Fits(*o, budgets, choice)) return;
      float total = 0.0f;
      for (int k = 0; k < problem.K(); ++k) total = total + o->Candidate(k + 1, choice[k] + 1, 0);
      if (incumbent.have && total < incumbent.best) return;
      for (int k = 0; k < problem.K(); ++k) ASSERT_TRUE(problem.rootAllowed(k) >> choice[k] & 1u);
      for (int r = problem.budgetRows(); r < problem.m(); ++r)
        ASSERT_LE(RowUse(problem, choice, r), problem.cap()[r]);
    });
  }
  EXPECT_GT(cutRows, 20);
  EXPECT_GT(removed, 20);
}

// Where the budgets bind, the pair of switches that no single switch can
// make: one raises the total and exceeds the budget, the other makes room.
TEST(ExactPrimalHeuristics, PairOfSwitchesMakesRoomForARaisingOne) {
  OptimiserState o;
  o.candidateCount = 2;
  // Candidate 1: (npv 0, use 5) or (10, 8); candidate 2: (5, 5) or (4, 2).
  const float figures[2][2][2] = {{{0, 5}, {10, 8}}, {{5, 5}, {4, 2}}};
  for (int k = 1; k <= 2; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = 2;
    for (int a = 1; a <= 2; ++a)
      for (int i = 0; i <= 1; ++i) o.Candidate(k, a, i) = figures[k - 1][a - 1][i];
  }
  o.slack(1) = 10.0f;
  ExactProblem problem;
  ASSERT_TRUE(problem.Build(o, 1));
  PrimalHeuristics primal(problem);
  const std::int32_t start[] = {0, 1, 1};
  primal.Try(start);
  primal.ImproveBySwitches();
  ASSERT_EQ(primal.best(), 5.0f);  // no single switch gains
  primal.ImproveByPairs(4);
  EXPECT_EQ(primal.best(), 14.0f);
  EXPECT_EQ(primal.choice()[1], 2);
  EXPECT_EQ(primal.choice()[2], 2);
}

// The binary32 total of a selection in candidate order (choice 1-based at
// 1..K, as the incumbent holds it).
float Total(const OptimiserState& o, const std::vector<std::int32_t>& choice) {
  float total = 0.0f;
  for (int k = 1; k <= o.candidateCount; ++k) total = total + o.Candidate(k, choice[k], 0);
  return total;
}

// Whatever selections the primal side is handed, in whatever order, the
// incumbent is the best of those that fit in binary32 by the enumeration's
// rule: the highest binary32 total, among equal totals the
// lexicographically greatest. Every heuristic (the start, the relaxation's
// selection repaired, the switches) leaves only an incumbent that fits,
// with its true binary32 total, and never a worse one.
TEST(ExactPrimalHeuristics, IncumbentIsTheEnumerationsBestOfWhatWasTried) {
  bench::Random rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int budgets = 1 + rng.Below(3);
    auto o = SmallProblem(rng, 2 + rng.Below(5), 4, budgets, trial % 2 == 1);
    // Few distinct totals, so that ties come up.
    for (int k = 1; k <= o->candidateCount; ++k)
      for (int a = 1; a <= o->candidateAlternatives(k); ++a)
        o->Candidate(k, a, 0) = static_cast<float>(rng.Below(3));
    ExactProblem problem;
    ASSERT_TRUE(problem.Build(*o, budgets));
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int K = problem.K();
    PrimalHeuristics primal(problem);
    bool have = false;
    float best = 0.0f;
    std::vector<std::int32_t> bestChoice;
    for (int n = 0; n < 30; ++n) {
      std::vector<std::int32_t> choice(K + 1, 0);
      for (int k = 1; k <= K; ++k) choice[k] = 1 + rng.Below(o->candidateAlternatives(k));
      primal.Try(choice.data());
      std::vector<int> zeroBased(choice.begin() + 1, choice.end());
      for (int& a : zeroBased) --a;
      if (Fits(*o, budgets, zeroBased)) {
        const float total = Total(*o, choice);
        if (!have || total > best || (total == best && choice > bestChoice)) {
          have = true;
          best = total;
          bestChoice = choice;
        }
      }
      ASSERT_EQ(primal.have(), have);
      if (!have) continue;
      EXPECT_EQ(primal.best(), best);
      EXPECT_EQ(std::vector<std::int32_t>(primal.choice().begin() + 1, primal.choice().end()),
                std::vector<std::int32_t>(bestChoice.begin() + 1, bestChoice.end()));
    }
    // The heuristics on top: still a fitting incumbent with its own total,
    // no worse than before.
    Domain domain(problem);
    domain.Restore(nullptr);
    Relaxation relaxation(problem);
    relaxation.Start(nullptr);
    relaxation.Bound(domain, 0, 100000);
    const bool had = primal.have();
    const float before = primal.best();
    primal.Seed();
    primal.TryRelaxed(domain, relaxation);
    primal.Repair(domain, relaxation);
    primal.ImproveByPairs(4);
    if (!primal.have()) continue;
    std::vector<int> zeroBased(primal.choice().begin() + 1, primal.choice().end());
    for (int& a : zeroBased) --a;
    EXPECT_TRUE(Fits(*o, budgets, zeroBased));
    EXPECT_EQ(primal.best(), Total(*o, primal.choice()));
    if (had) {
      EXPECT_GE(primal.best(), before);
    }
  }
}

// The node queue hands out the highest top first and, among equal tops,
// the node made first, whatever the order of pushes and pops; its bytes
// count down to nothing.
TEST(ExactNodeQueue, HighestTopFirstThenTheNodeMadeFirst) {
  bench::Random rng(11);
  OpenNodes queue;
  struct Made {
    double top;
    int id;
  };
  std::vector<Made> reference;
  int next = 0;
  for (int step = 0; step < 2000; ++step) {
    if (reference.empty() || rng.Below(3) != 0) {
      OpenNode node;
      node.top = static_cast<double>(rng.Below(8));
      node.k = next;
      reference.push_back({node.top, next++});
      queue.Push(std::move(node));
      continue;
    }
    auto first = std::min_element(
        reference.begin(), reference.end(),
        [](const Made& x, const Made& y) { return x.top != y.top ? x.top > y.top : x.id < y.id; });
    EXPECT_EQ(queue.Top(), first->top);
    const OpenNode node = queue.Pop();
    EXPECT_EQ(node.k, first->id);
    reference.erase(first);
    EXPECT_EQ(queue.size(), reference.size());
  }
  while (!queue.empty()) queue.Pop();
  EXPECT_EQ(queue.bytes(), 0u);
  EXPECT_EQ(queue.Top(), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace qor
