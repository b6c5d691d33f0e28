#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/problem_generator.h"
#include "base/memory_env.h"
#include "optimise/branch_and_bound.h"
#include "optimise/enumeration_core.h"
#include "optimise/exact/exact_search.h"
#include "optimise/heuristic.h"
#include "optimise/exact/threshold_passes.h"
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
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (ExactOptions::Ties rule :
         {ExactOptions::Ties::kAuto, ExactOptions::Ties::kApart, ExactOptions::Ties::kAlongside}) {
      ExactOptions options;
      options.ties = rule;
      const ExactResult r = SolveExactly(*o, budgets, options);
      ASSERT_TRUE(r.proved);
      ASSERT_EQ(r.feasible, ref.feasible);
      if (!ref.feasible) continue;
      EXPECT_EQ(Chosen(r, o->candidateCount), ref.choice) << "tie rule " << static_cast<int>(rule);
      EXPECT_EQ(r.bestNpv, ref.best);
    }
    if (!ref.feasible) {
      ++infeasible;
      continue;
    }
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
    const auto g = bench::RoadLooseProblem(seed, 4);  // 17^4 combinations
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

// The enumeration's answer beyond 20 candidates where every sum is exact
// (whole figures): the first `split` candidates are turned by hand in the
// enumeration's order, highest alternative first, and the others enumerated
// by the enumeration itself within the budgets the first ones leave; only
// a strictly greater total replaces the best, as in the enumeration.
Reference SplitEnumeration(const OptimiserState& o, int budgets, int split) {
  const int K = o.candidateCount;
  Reference ref;
  std::vector<std::int32_t> prefix(split);
  for (int k = 0; k < split; ++k) prefix[k] = o.candidateAlternatives(k + 1);
  auto rest = std::make_unique<OptimiserState>();
  rest->candidateCount = K - split;
  for (int k = split + 1; k <= K; ++k) {
    rest->candidateProject(k - split) = k;
    rest->candidateAlternatives(k - split) = o.candidateAlternatives(k);
    for (int a = 1; a <= o.candidateAlternatives(k); ++a)
      for (int i = 0; i <= budgets; ++i) rest->Candidate(k - split, a, i) = o.Candidate(k, a, i);
  }
  auto t = std::make_unique<EnumerationTables>();
  for (;;) {
    float npv = 0.0f;
    for (int i = 1; i <= budgets; ++i) rest->slack(i) = o.slack(i);
    for (int k = 1; k <= split; ++k) {
      npv = npv + o.Candidate(k, prefix[k - 1], 0);
      for (int i = 1; i <= budgets; ++i) rest->slack(i) = rest->slack(i) - o.Candidate(k, prefix[k - 1], i);
    }
    BuildEnumerationTables(*rest, budgets, t.get());
    EnumerationProgress p = FreshProgress(*t);
    RunEnumeration(*t, &p, 0, nullptr, nullptr);
    if (p.bestPosition[0] != 0 && (!ref.feasible || npv + p.bestNpv > ref.best)) {
      ref.feasible = true;
      ref.best = npv + p.bestNpv;
      ref.choice = prefix;
      ref.choice.insert(ref.choice.end(), p.bestPosition.begin(), p.bestPosition.begin() + (K - split));
    }
    int j = split - 1;
    while (j >= 0 && --prefix[j] < 1) prefix[j] = o.candidateAlternatives(j + 1), --j;
    if (j < 0) return ref;
  }
}

// 21 to 26 candidates with whole figures: ties (few distinct NPVs, copied
// candidates), tight budgets, negative needs, and a budget nothing binds.
std::unique_ptr<OptimiserState> LargerProblem(bench::Random& rng, int kind, int* budgets) {
  auto o = std::make_unique<OptimiserState>();
  *budgets = 1 + rng.Below(3);
  const int K = 21 + rng.Below(6);
  o->candidateCount = K;
  for (int k = 1; k <= K; ++k) {
    o->candidateProject(k) = k;
    const int n = k > K - 8 && rng.Below(3) == 0 ? 3 : 2;
    o->candidateAlternatives(k) = n;
    if (kind == 0 && k > 1 && rng.Below(3) == 0 && o->candidateAlternatives(k - 1) == n) {
      for (int a = 1; a <= n; ++a)
        for (int i = 0; i <= *budgets; ++i) o->Candidate(k, a, i) = o->Candidate(k - 1, a, i);
      continue;
    }
    for (int a = 1; a <= n; ++a) {
      o->Candidate(k, a, 0) = static_cast<float>(kind == 0 ? rng.Below(4) : rng.Below(60) - 10);
      for (int i = 1; i <= *budgets; ++i)
        o->Candidate(k, a, i) = static_cast<float>(kind == 2 ? rng.Below(12) - 3 : rng.Below(10));
    }
  }
  for (int i = 1; i <= *budgets; ++i)
    o->slack(i) = std::floor(4.5f * K * static_cast<float>(rng.Uniform(0.75, 1.05)));
  if (*budgets > 1 && rng.Below(3) == 0) o->slack(1 + rng.Below(*budgets)) = 1e6f;
  return o;
}

TEST(BranchAndBound, BeyondTwentyCandidatesChoosesWhatTheEnumerationChooses) {
  bench::Random rng(77);
  int feasible = 0;
  for (int trial = 0; trial < 18; ++trial) {
    int budgets;
    auto o = LargerProblem(rng, trial % 3, &budgets);
    const int K = o->candidateCount;
    const Reference ref = SplitEnumeration(*o, budgets, K - 16);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(K) + " candidates");
    // Tasks of the default length, and tasks that leave the rest of their
    // subtree for a later round at every node or every few; ties searched
    // apart and beside the better totals.
    for (long long work : {ExactOptions().taskWork, 1LL, 20000LL}) {
      for (ExactOptions::Ties ties : {ExactOptions::Ties::kApart, ExactOptions::Ties::kAlongside}) {
        ExactOptions options;
        options.taskWork = work;
        options.ties = ties;
        const std::string how = "task work " + std::to_string(work) + ", ties " +
                                (ties == ExactOptions::Ties::kApart ? "apart" : "alongside");
        for (int threads : {1, 2, 8}) {
          options.threads = threads;
          const ExactResult r = SolveExactly(*o, budgets, options);
          ASSERT_TRUE(r.proved) << threads << " threads, " << how;
          ASSERT_EQ(r.feasible, ref.feasible);
          if (!ref.feasible) continue;
          EXPECT_EQ(Chosen(r, K), ref.choice) << threads << " threads, " << how;
          EXPECT_EQ(r.bestNpv, ref.best);
          EXPECT_EQ(r.bound, ref.best);
        }
      }
    }
    feasible += ref.feasible;
  }
  EXPECT_GE(feasible, 10);
}

// The search's other ways, each on its own: a restart from a new root at
// every round that raised the incumbent, the cut rows kept in every node,
// a child per alternative everywhere. Each proves the enumeration's
// answer, with the same node count on one and on three threads.
TEST(BranchAndBound, RestartsCutRowsAndChildPerAlternativeChooseWhatTheEnumerationChooses) {
  bench::Random rng(78);
  int restarted = 0;
  for (int trial = 0; trial < 12; ++trial) {
    int budgets;
    auto o = LargerProblem(rng, trial % 3, &budgets);
    const int K = o->candidateCount;
    const Reference ref = SplitEnumeration(*o, budgets, K - 16);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(K) + " candidates");
    for (int way = 0; way < 3; ++way) {
      ExactOptions options;
      options.taskWork = 20000;
      if (way == 0) options.tuning.restartGain = 0.0;
      if (way == 1) options.tuning.keepCutRows = true;
      if (way == 2) options.tuning.splitInTwo = false;
      long long nodes = -1;
      for (int threads : {1, 3}) {
        options.threads = threads;
        const ExactResult r = SolveExactly(*o, budgets, options);
        ASSERT_TRUE(r.proved) << threads << " threads, way " << way;
        ASSERT_EQ(r.feasible, ref.feasible);
        if (nodes >= 0) {
          EXPECT_EQ(r.nodes, nodes) << "way " << way;
        }
        nodes = r.nodes;
        if (!ref.feasible) continue;
        EXPECT_EQ(Chosen(r, K), ref.choice) << threads << " threads, way " << way;
        EXPECT_EQ(r.bestNpv, ref.best);
        EXPECT_EQ(r.bound, ref.best);
      }
      if (way == 0 && ref.feasible) {
        options.tuning.restarts = 0;
        restarted += SolveExactly(*o, budgets, options).nodes != nodes;
      }
    }
  }
  EXPECT_GT(restarted, 0);  // the restarts did come in
}

// The passes alone, without the best-first nodes, cut into tasks that
// leave the rest of their subtree at every node or every few, must still
// search every node that matters: when the first search ends, its
// incumbent has the enumeration's total; when the second, among ties only,
// ends, the incumbent is the enumeration's answer.
TEST(BranchAndBound, PassesCutIntoTasksSearchEveryNodeThatMatters) {
  bench::Random rng(123);
  for (int trial = 0; trial < 12; ++trial) {
    int budgets;
    auto o = LargerProblem(rng, trial % 3, &budgets);
    const int K = o->candidateCount;
    const Reference ref = SplitEnumeration(*o, budgets, K - 16);
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (long long work : {1LL, 5000LL}) {
      ExactOptions options;
      SearchControl control;
      control.start = options.Seconds();
      ExactProblem problem;
      ASSERT_TRUE(problem.Build(*o, budgets));
      ExactSearch search(problem, options, &control);
      search.Prepare();
      // No incumbent to start from, so that only the passes find one.
      auto searchByPasses = [&](TieRule ties) {
        auto level = [&] { return search.Level(ties, search.incumbent()); };
        TaskPlan rootPlan;
        rootPlan.dive = 0;
        rootPlan.ties = ties;
        TaskOutput root;
        search.RunTask(OpenNode(), rootPlan, &root);
        if (root.children.empty()) return;  // the root alone decided
        ThresholdPasses passes(work);
        passes.Start(root.nodeTop, search.errNpv(), root.children, level());
        for (int rounds = 0; !passes.proved(); ++rounds) {
          ASSERT_LT(rounds, 1000000);
          std::vector<OpenNode> tasks;
          passes.Take(3, &tasks);
          std::vector<TaskOutput> outputs(tasks.size());
          std::vector<TaskOutput*> left;
          TaskPlan plan = passes.Plan();
          plan.ties = ties;
          for (std::size_t t = 0; t < tasks.size(); ++t) {
            search.RunTask(tasks[t], plan, &outputs[t]);
            left.push_back(&outputs[t]);
          }
          passes.Merge(left, level());
        }
      };
      searchByPasses(TieRule::kIgnore);
      Incumbent found = search.incumbent();
      ASSERT_EQ(found.have, ref.feasible) << "task work " << work;
      if (!ref.feasible) continue;
      EXPECT_EQ(found.best, ref.best);
      searchByPasses(TieRule::kOnly);
      found = search.incumbent();
      EXPECT_EQ(std::vector<std::int32_t>(found.choice.begin() + 1, found.choice.end()), ref.choice)
          << "task work " << work;
      EXPECT_EQ(found.best, ref.best);
    }
  }
}

// With the open nodes full from the start, or soon, every round searches
// its nodes depth first to their ends and leaves nothing open; the answer
// is still the enumeration's, the same on any number of threads.
TEST(BranchAndBound, FullOpenNodesStillChooseWhatTheEnumerationChooses) {
  bench::Random rng(91);
  for (int trial = 0; trial < 9; ++trial) {
    int budgets;
    auto o = LargerProblem(rng, trial % 3, &budgets);
    const int K = o->candidateCount;
    const Reference ref = SplitEnumeration(*o, budgets, K - 16);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(K) + " candidates");
    for (std::size_t bytes : {std::size_t{0}, std::size_t{4000}}) {
      long long nodes = -1;
      for (int threads : {1, 3}) {
        ExactOptions options;
        options.threads = threads;
        options.openNodeBytes = bytes;
        const ExactResult r = SolveExactly(*o, budgets, options);
        ASSERT_TRUE(r.proved) << threads << " threads, " << bytes << " bytes";
        ASSERT_EQ(r.feasible, ref.feasible);
        if (nodes >= 0) {
          EXPECT_EQ(r.nodes, nodes) << bytes << " bytes";
        }
        nodes = r.nodes;
        if (!ref.feasible) continue;
        EXPECT_EQ(Chosen(r, K), ref.choice) << threads << " threads, " << bytes << " bytes";
        EXPECT_EQ(r.bestNpv, ref.best);
      }
    }
  }
}

// The search that runs to its end does the same work on any number of
// threads: the same programme and the same node count, which the report
// shows.
TEST(BranchAndBound, ProofIsTheSameOnOneTwoAndEightThreads) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    const auto g = bench::UncorrelatedProblem(seed, 60, 5, 4);
    // Tasks of the default length, and tasks split every few nodes.
    for (long long work : {ExactOptions().taskWork, 50000LL}) {
      ExactOptions options;
      options.threads = 1;
      options.taskWork = work;
      const ExactResult one = SolveExactly(*g.state, g.budgets, options);
      ASSERT_TRUE(one.proved);
      EXPECT_GT(one.nodes, 50) << "seed " << seed;  // enough rounds to differ if they could
      for (int threads : {2, 8}) {
        options.threads = threads;
        const ExactResult r = SolveExactly(*g.state, g.budgets, options);
        ASSERT_TRUE(r.proved);
        EXPECT_EQ(Chosen(r, 60), Chosen(one, 60)) << threads << " threads, seed " << seed;
        EXPECT_EQ(r.bestNpv, one.bestNpv);
        EXPECT_EQ(r.nodes, one.nodes) << threads << " threads, seed " << seed << ", work " << work;
      }
    }
  }
}

// A clock for the time limits below: a millisecond at every read, so a
// limit falls after the same number of looks at it on every machine.
void StartSteppingClock(TestClock* clock) {
  clock->Set(0.0);
  clock->SetStep(0.001);
}

// Stopped by the flag or by the time, the bound is at least the optimum
// that the full search proves, and the best at most it.
TEST(BranchAndBound, StoppedSearchBoundsTheOptimum) {
  const auto g = bench::UncorrelatedProblem(4, 60, 6, 5);
  ExactOptions full;
  full.threads = 4;
  const ExactResult optimum = SolveExactly(*g.state, g.budgets, full);
  ASSERT_TRUE(optimum.proved);
  ASSERT_TRUE(optimum.feasible);
  std::atomic<int> stop{1};
  for (int threads : {1, 3}) {
    ExactOptions stopped;
    stopped.stop = &stop;
    stopped.threads = threads;
    TestClock clock;
    ExactOptions timed;
    timed.timeLimitSeconds = 0.02;
    timed.clock = &clock;
    timed.threads = threads;
    // Stopped after restarts, which carry the bound the earlier roots had
    // reached.
    ExactOptions restarting = timed;
    restarting.timeLimitSeconds = 0.3;
    restarting.tuning.restartGain = 0.0;
    for (const ExactOptions* options : {&stopped, &timed, &restarting}) {
      StartSteppingClock(&clock);
      const ExactResult r = SolveExactly(*g.state, g.budgets, *options);
      // Twenty looks at the clock are far from the proof's nodes.
      if (options == &timed) {
        EXPECT_FALSE(r.proved);
      }
      if (r.proved) continue;
      EXPECT_GE(r.bound, optimum.bestNpv);
      EXPECT_TRUE(std::isfinite(r.bound));
      if (r.feasible) {
        EXPECT_LE(r.bestNpv, optimum.bestNpv);
      }
    }
  }
}

// Stopped once the bound reaches the best total: the total is the
// enumeration's and the bound is that total, also when the stop comes
// while the search among the ties of that total still runs.
struct StopAtProvedTotal {
  std::atomic<int> stop{0};
};

void StopOnceBoundIsBest(void* context, const ExactProgress& p) {
  if (p.haveBest && p.bound <= p.bestNpv)
    static_cast<StopAtProvedTotal*>(context)->stop.store(1, std::memory_order_relaxed);
}

TEST(BranchAndBound, StopAmongTiesReportsTheProvedTotal) {
  bench::Random rng(91);
  int amongTies = 0;
  for (int trial = 0; trial < 12; ++trial) {
    int budgets;
    auto o = LargerProblem(rng, 0, &budgets);  // few distinct NPVs: many ties
    const Reference ref = SplitEnumeration(*o, budgets, o->candidateCount - 16);
    if (!ref.feasible) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    StopAtProvedTotal watch;
    ExactOptions options;
    options.ties = ExactOptions::Ties::kApart;
    options.taskWork = 1;  // a round per node or so, so the stop lands among the ties
    options.threads = 2;
    options.stop = &watch.stop;
    options.progress = &StopOnceBoundIsBest;
    options.context = &watch;
    options.progressSeconds = 0.0;
    const ExactResult r = SolveExactly(*o, budgets, options);
    ASSERT_TRUE(r.feasible);
    if (r.proved) {
      EXPECT_EQ(Chosen(r, o->candidateCount), ref.choice);
      continue;
    }
    EXPECT_EQ(r.bestNpv, ref.best);
    EXPECT_EQ(r.bound, ref.best);
    ++amongTies;
  }
  EXPECT_GT(amongTies, 0);
}

TEST(BranchAndBound, StoppedSearchReportsOnlyAFittingSelection) {
  const auto g = bench::RoadLooseProblem(3);
  const int K = g.state->candidateCount;
  std::atomic<int> stop{1};
  ExactOptions stopped;
  stopped.stop = &stop;
  TestClock clock;
  ExactOptions timed;
  timed.timeLimitSeconds = 0.3;
  timed.clock = &clock;
  for (const ExactOptions* options : {&stopped, &timed}) {
    StartSteppingClock(&clock);
    const ExactResult r = SolveExactly(*g.state, g.budgets, *options);
    EXPECT_FALSE(r.proved);
    ASSERT_TRUE(r.feasible);  // the heuristic's selection at least
    float total;
    ASSERT_TRUE(Fits(*g.state, g.budgets, Chosen(r, K).data(), &total));
    EXPECT_EQ(total, r.bestNpv);
    EXPECT_GE(r.bound, r.bestNpv);
  }
}

// With whole-number NPVs every total is a whole number, and so is the
// bound a stopped search reports; the grid of a half step holds as well.
TEST(BranchAndBound, StoppedSearchBoundsOnTheGridOfTheFigures) {
  for (const float step : {1.0f, 0.5f}) {
    auto g = bench::RoadLooseProblem(3);
    const int K = g.state->candidateCount;
    for (int k = 1; k <= K; ++k)
      for (int a = 1; a <= g.state->candidateAlternatives(k); ++a) {
        float& npv = g.state->Candidate(k, a, 0);
        npv = std::floor(npv * 10.0f / step) * step;
      }
    TestClock clock;
    StartSteppingClock(&clock);
    ExactOptions timed;
    timed.timeLimitSeconds = 0.3;
    timed.clock = &clock;
    const ExactResult r = SolveExactly(*g.state, g.budgets, timed);
    ASSERT_TRUE(r.feasible);
    ASSERT_FALSE(r.proved);  // a few hundred nodes at most
    EXPECT_EQ(r.bound, std::floor(r.bound / step) * step) << "step " << step;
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
  SetCandidates({{60, 5}, {2, 40}}, {{{1}, {2}}, {{1}, {2}}}, {3});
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
