#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include "../../bench/problem_generator.h"
#include "optimise/branch_and_bound.h"
#include "optimise/enumeration_core.h"
#include "optimise/heuristic.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

// The enumeration's rules written out plainly: the odometer with every
// wheel counting down and the last turning fastest, binary32 sums in
// candidate order, complete sums against the slack, strictly greater wins.
struct Reference {
  bool feasible = false;
  float best = 0.0f;
  std::vector<std::int32_t> choice;  // 1-based alternatives, index k - 1
  int equalBest = 0;                 // fitting selections that total best
};

bool Fits(const OptimiserState& o, int budgets, const std::int32_t* choice, float* total) {
  float npv = 0.0f;
  float use[kMaxBudgets] = {};
  for (int k = 1; k <= o.candidateCount; ++k) {
    npv = npv + o.Candidate(k, choice[k - 1], 0);
    for (int i = 1; i <= budgets; ++i) use[i - 1] = use[i - 1] + o.Candidate(k, choice[k - 1], i);
  }
  for (int i = 1; i <= budgets; ++i)
    if (use[i - 1] > o.slack(i)) return false;
  *total = npv;
  return true;
}

Reference BruteForce(const OptimiserState& o, int budgets) {
  const int K = o.candidateCount;
  Reference ref;
  std::vector<std::int32_t> position(K);
  for (int k = 0; k < K; ++k) position[k] = o.candidateAlternatives(k + 1);
  for (;;) {
    float total;
    if (Fits(o, budgets, position.data(), &total)) {
      if (!ref.feasible || total > ref.best) {
        ref.feasible = true;
        ref.best = total;
        ref.choice = position;
        ref.equalBest = 0;
      }
      if (total == ref.best) ++ref.equalBest;
    }
    int j = K - 1;
    while (j >= 0 && --position[j] < 1) position[j] = o.candidateAlternatives(j + 1), --j;
    if (j < 0) return ref;
  }
}

std::vector<std::int32_t> Chosen(const ExactResult& r, int K) {
  return std::vector<std::int32_t>(r.choice.begin() + 1, r.choice.begin() + 1 + K);
}

// Random small problems of four kinds: few distinct NPVs and copied
// candidates (many ties), tight budgets, negative needs, and magnitudes
// where the binary32 sums round (so the exact sum and the float sum
// disagree about fit and order).
std::unique_ptr<OptimiserState> RandomProblem(bench::Random& rng, int kind, int* budgets) {
  auto o = std::make_unique<OptimiserState>();
  *budgets = 1 + rng.Below(4);
  int K = 2 + rng.Below(9);
  o->candidateCount = K;
  long long product = 1;
  for (int k = 1; k <= K; ++k) {
    int n = 2 + rng.Below(3);
    if (product * n > 20000) n = 2;
    o->candidateProject(k) = k;
    if (kind == 0 && k > 1 && product * o->candidateAlternatives(k - 1) <= 20000 &&
        rng.Below(2) == 0) {
      // A copy of the one before: identical candidates.
      n = o->candidateAlternatives(k - 1);
      o->candidateAlternatives(k) = n;
      product *= n;
      for (int a = 1; a <= n; ++a)
        for (int i = 0; i <= *budgets; ++i) o->Candidate(k, a, i) = o->Candidate(k - 1, a, i);
      continue;
    }
    product *= n;
    o->candidateAlternatives(k) = n;
    for (int a = 1; a <= n; ++a) {
      float npv, use[kMaxBudgets];
      for (int i = 0; i < *budgets; ++i) {
        switch (kind) {
          case 2: use[i] = static_cast<float>(rng.Below(9) - 3); break;        // negative needs
          case 3: use[i] = 16777216.0f * (rng.Below(3)) + rng.Below(4); break;  // rounding
          default: use[i] = static_cast<float>(rng.Below(6)); break;
        }
      }
      switch (kind) {
        case 0: npv = static_cast<float>(rng.Below(3)); break;  // ties everywhere
        case 3: npv = 16777216.0f * rng.Below(2) + 0.5f * rng.Below(5); break;
        default: npv = static_cast<float>(rng.Below(40) - 10); break;
      }
      o->Candidate(k, a, 0) = npv;
      for (int i = 0; i < *budgets; ++i) o->Candidate(k, a, i + 1) = use[i];
    }
  }
  for (int i = 1; i <= *budgets; ++i) {
    const float typical = kind == 3 ? 16777216.0f * K * 0.6f : 2.5f * K;
    o->slack(i) = std::floor(typical * static_cast<float>(rng.Uniform(0.2, 1.0)));
  }
  // Now and then a budget no selection can exceed beside those that bind.
  if (*budgets > 1 && rng.Below(3) == 0) o->slack(1 + rng.Below(*budgets)) = 1e30f;
  return o;
}

TEST(BranchAndBound, ChoosesWhatTheEnumerationChooses) {
  bench::Random rng(2024);
  int infeasible = 0, ties = 0;
  for (int trial = 0; trial < 400; ++trial) {
    int budgets;
    auto o = RandomProblem(rng, trial % 4, &budgets);
    const Reference ref = BruteForce(*o, budgets);
    const ExactResult r = SolveExactly(*o, budgets, ExactOptions());
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_TRUE(r.proved);
    ASSERT_EQ(r.feasible, ref.feasible);
    if (!ref.feasible) {
      ++infeasible;
      continue;
    }
    EXPECT_EQ(Chosen(r, o->candidateCount), ref.choice);
    EXPECT_EQ(r.bestNpv, ref.best);
    if (ref.equalBest > 1) ++ties;

    // The enumeration's own odometer agrees as well.
    auto t = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(*o, budgets, t.get());
    EnumerationProgress p = FreshProgress(*t);
    RunEnumeration(*t, &p, 0, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(p.bestPosition.begin(),
                                        p.bestPosition.begin() + o->candidateCount),
              ref.choice);
  }
  // The cases exercised what they are meant to.
  EXPECT_GT(infeasible, 10);
  EXPECT_GT(ties, 30) << infeasible;
}

TEST(BranchAndBound, RoadShapedSmallProblemsMatchTheEnumeration) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const auto g = bench::RoadProblem(seed, 4);  // 17^4 combinations
    const Reference ref = BruteForce(*g.state, g.budgets);
    const ExactResult r = SolveExactly(*g.state, g.budgets, ExactOptions());
    ASSERT_TRUE(r.proved);
    ASSERT_EQ(r.feasible, ref.feasible);
    if (ref.feasible) {
      EXPECT_EQ(Chosen(r, 4), ref.choice) << "seed " << seed;
    }
  }
}

// Many identical candidates: every optimum totals the same, and the
// enumeration's first one puts the higher alternatives on the earlier
// candidates. Nodes that can only tie must not be searched one by one
// (25 choose 10 optima here).
TEST(BranchAndBound, IdenticalCandidatesTakeTheEnumerationsFirstOptimum) {
  struct Alternative {
    float npv, cost;
  };
  struct Case {
    int copies;
    std::vector<Alternative> alternatives;
    float budget;
    std::vector<std::pair<int, std::int32_t>> runs;  // expected: (copies, alternative)
  };
  const Case cases[] = {
      {25, {{10, 0}, {40, 30}}, 300, {{10, 2}, {15, 1}}},             // rebuild the first ten
      {25, {{40, 30}, {10, 0}}, 300, {{15, 2}, {10, 1}}},             // keep the first fifteen
      {30, {{0, 0}, {5, 2}, {5, 2}}, 20, {{10, 3}, {20, 1}}},         // equal twins: the higher
      {40, {{0, 0}, {3, 1}, {7, 2}}, 41.5f, {{20, 3}, {1, 2}, {19, 1}}},  // one left over
  };
  for (const Case& c : cases) {
    OptimiserState o;
    o.candidateCount = c.copies;
    for (int k = 1; k <= c.copies; ++k) {
      o.candidateProject(k) = k;
      o.candidateAlternatives(k) = static_cast<int>(c.alternatives.size());
      for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
        o.Candidate(k, a, 0) = c.alternatives[a - 1].npv;
        o.Candidate(k, a, 1) = c.alternatives[a - 1].cost;
      }
    }
    o.slack(1) = c.budget;
    const ExactResult r = SolveExactly(o, 1, ExactOptions());
    ASSERT_TRUE(r.proved);
    ASSERT_TRUE(r.feasible);
    std::vector<std::int32_t> expected;
    for (const auto& [count, alternative] : c.runs) expected.insert(expected.end(), count, alternative);
    EXPECT_EQ(Chosen(r, c.copies), expected) << c.copies << " copies";
    EXPECT_LT(r.nodes, 1000);
  }
}

TEST(BranchAndBound, StoppedSearchReportsOnlyAFittingSelection) {
  const auto g = bench::RoadProblem(3);
  const int K = g.state->candidateCount;
  std::atomic<int> stop{1};
  ExactOptions stopped;
  stopped.stop = &stop;
  ExactOptions timed;
  timed.timeLimitSeconds = 0.3;
  for (const ExactOptions* options : {&stopped, &timed}) {
    const ExactResult r = SolveExactly(*g.state, g.budgets, *options);
    EXPECT_FALSE(r.proved);
    ASSERT_TRUE(r.feasible);  // the heuristic's selection at least
    float total;
    ASSERT_TRUE(Fits(*g.state, g.budgets, Chosen(r, K).data(), &total));
    EXPECT_EQ(total, r.bestNpv);
    EXPECT_GE(r.bound, r.bestNpv);
  }
}

// The first budget binds nothing and is left out of the bounds; the
// heuristic that seeds the search must still judge every budget, or its
// selection overfills the second one and the search starts with nothing.
TEST(BranchAndBound, SeedsWithTheHeuristicOnEveryBudget) {
  OptimiserState o;
  o.candidateCount = 30;
  const float npv[3] = {0, 5, 9}, cost[3] = {0, 2, 5};
  for (int k = 1; k <= 30; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = 3;
    for (int a = 1; a <= 3; ++a) {
      o.Candidate(k, a, 0) = npv[a - 1] + 0.25f * static_cast<float>(k % 3);
      o.Candidate(k, a, 1) = 1.0f;
      o.Candidate(k, a, 2) = cost[a - 1];
    }
  }
  o.slack(1) = 1e30f;
  o.slack(2) = 60.0f;
  std::vector<std::int32_t> greedy;
  ASSERT_TRUE(SelectByHeuristic(o, 2, &greedy));
  float greedyTotal;
  ASSERT_TRUE(Fits(o, 2, greedy.data(), &greedyTotal));
  std::atomic<int> stop{1};
  ExactOptions options;
  options.stop = &stop;
  const ExactResult r = SolveExactly(o, 2, options);
  ASSERT_TRUE(r.feasible);
  EXPECT_GE(r.bestNpv, greedyTotal);
}

TEST(BranchAndBound, RefusesFiguresThatAreNotFinite) {
  OptimiserState o;
  o.candidateCount = 2;
  for (int k = 1; k <= 2; ++k) {
    o.candidateAlternatives(k) = 2;
    o.Candidate(k, 1, 0) = 1.0f;
    o.Candidate(k, 2, 0) = 2.0f;
  }
  o.slack(1) = 1.0f;
  o.Candidate(2, 2, 1) = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(SolveExactly(o, 1, ExactOptions()).finite);
}

class BranchAndBoundReport : public OptimiserFixture {};

TEST_F(BranchAndBoundReport, RecordsTheProvedOptimum) {
  // Two candidates, one budget of 3: (2,1) fits with NPV 7, (2,2) needs 4.
  SetCandidates({{1, 5}, {2, 4}}, {{{1}, {2}}, {{1}, {2}}}, {3});
  ExactSelection(*s, 0.0);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 1}));
  EXPECT_TRUE(Shows("OPTIMUM PROVED AFTER"));
  EXPECT_TRUE(Shows("NODES SEARCHED"));
  EXPECT_EQ(s->optimiser.optimisationFailed, 0);
}

TEST_F(BranchAndBoundReport, NoFittingSelectionRecordsNothing) {
  SetCandidates({{1, 5}, {2, 4}}, {{{2}, {3}}, {{2}, {3}}}, {3});
  ExactSelection(*s, 0.0);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(Shows("NO SELECTION FITS EVERY BUDGET: NO ALTERNATIVE IS CHOSEN"));
}

TEST_F(BranchAndBoundReport, StoppedSearchShowsBestBoundAndGap) {
  SetCandidates({{1, 5}, {2, 4}}, {{{1}, {2}}, {{1}, {2}}}, {3});
  ExactResult r;
  r.feasible = true;
  r.bestNpv = 100.0f;
  r.bound = 101.5;
  r.choice[1] = 1;
  r.choice[2] = 2;
  RecordExactResult(*s, r);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Shows("SEARCH STOPPED: BEST NPV =          100.00, BOUND =          101.50, GAP ="
                    "    1.500 PERCENT"))
      << env.output();
}

}  // namespace
}  // namespace qor
