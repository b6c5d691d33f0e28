/*
 * Tests the total enumeration at two levels. The core tests build tables from the optimiser state,
 * run the search on them and compare the visiting order, the count of fitting combinations and the
 * best total, the random problems against a plain reference search. The tests of
 * EnumerateSelections run the whole step, with its messages, recorded choices and recovery file.
 * Both levels rest on one rule: combinations are visited in a fixed order and the first of equal
 * totals wins, so the answer must not depend on the kernel, the number of cores or an
 * interruption.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "optimise/checkpoint_fingerprint.h"
#include "optimise/enumeration.h"
#include "optimise/enumeration_core.h"
#include "optimise/recovery_file.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

using Positions = std::vector<std::int32_t>;

// The core tests run their problem on both kernels and expect identical results, down to the last
// bit of the best total.
constexpr EnumerationKernel kKernels[] = {EnumerationKernel::kPlain, EnumerationKernel::kVector};

struct Outcome {
  EnumerationProgress progress;
  std::vector<Positions> checkpoints;  // positions at each checkpoint
};

// Called by RunEnumeration at each checkpoint, with the Outcome of the running test as its
// context. It copies the positions because the progress goes on changing as the search continues.
void Record(void* context, const EnumerationProgress& p) {
  auto* run = static_cast<Outcome*>(context);
  run->checkpoints.emplace_back(p.position.begin(), p.position.end());
}

// Runs a fresh search to its end. With every = 1 each fitting combination is a checkpoint, so
// Outcome::checkpoints lists the visits in order; with 0 no callback is passed and just the final
// progress is of interest.
Outcome RunCore(const OptimiserState& o, int budgets, std::int64_t every, EnumerationKernel kernel) {
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(o, budgets, t.get());
  Outcome run;
  run.progress = FreshProgress(*t);
  RunEnumeration(*t, &run.progress, every, every > 0 ? &Record : nullptr, &run, kernel);
  return run;
}

// The progress has room for 20 candidates; the tests compare the n entries in use.
Positions Prefix(const Positions& p, int n) { return Positions(p.begin(), p.begin() + n); }

class Enumeration : public OptimiserFixture {};

TEST_F(Enumeration, VisitsLikeAnOdometerWithTheLastWheelFastest) {
  SetCandidates({{1, 2, 3}, {1, 2}}, {{{0}, {0}, {0}}, {{0}, {0}}}, {10});
  for (EnumerationKernel kernel : kKernels) {
    Outcome run = RunCore(s->optimiser, 1, 1, kernel);
    std::vector<Positions> visited;
    for (const auto& c : run.checkpoints) visited.push_back(Prefix(c, 2));
    EXPECT_EQ(visited, (std::vector<Positions>{{3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}));
    EXPECT_EQ(run.progress.dataPointCount, 6);
    EXPECT_EQ(Prefix(Positions(run.progress.bestPosition.begin(), run.progress.bestPosition.end()), 2),
              (Positions{3, 2}));
  }
}

TEST_F(Enumeration, CutsOffAndCountsOnlyFittingCombinations) {
  // Candidate 1's alternative 3 alone exceeds the budget.
  SetCandidates({{1, 2, 30}, {1, 2}}, {{{1}, {2}, {11}}, {{1}, {3}}}, {10});
  // Alternative 3 needs 11 against a budget of 10 and later needs cannot lower that, so 2 of the 6
  // combinations drop out. The other four need at most 2 + 3 = 5.
  for (EnumerationKernel kernel : kKernels) {
    Outcome run = RunCore(s->optimiser, 1, 1, kernel);
    std::vector<Positions> visited;
    for (const auto& c : run.checkpoints) visited.push_back(Prefix(c, 2));
    EXPECT_EQ(visited, (std::vector<Positions>{{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
    EXPECT_EQ(run.progress.dataPointCount, 4);
    EXPECT_EQ(run.progress.bestPosition[0], 2);
    EXPECT_EQ(run.progress.bestPosition[1], 2);
  }
}

TEST_F(Enumeration, FirstVisitedOfEqualTotalsWins) {
  // (2,2) and (1,2) total 5, (2,1) and (1,1) total 4.
  SetCandidates({{3, 3}, {1, 2}}, {{{0}, {0}}, {{0}, {0}}}, {10});
  for (EnumerationKernel kernel : kKernels) {
    Outcome run = RunCore(s->optimiser, 1, 0, kernel);
    EXPECT_EQ(run.progress.bestNpv, 5.0f);
    EXPECT_EQ(run.progress.bestPosition[0], 2);
    EXPECT_EQ(run.progress.bestPosition[1], 2);
  }
  s->optimiser.Candidate(2, 2, 1) = 20.0f;  // now only (2,1) and (1,1) fit
  for (EnumerationKernel kernel : kKernels) {
    Outcome run = RunCore(s->optimiser, 1, 0, kernel);
    EXPECT_EQ(run.progress.bestNpv, 4.0f);
    EXPECT_EQ(run.progress.bestPosition[0], 2);
    EXPECT_EQ(run.progress.bestPosition[1], 1);
  }
}

// A partial sum over the budget may be cut off only if the later candidates cannot bring it back.
// Here (1,2) needs 12 - 4 = 8 and totals 100 - 5 = 95, while (1,1) stays at 12 and is the one
// combination of four that does not fit.
TEST_F(Enumeration, LaterNegativeNeedBringsACombinationBack) {
  // 12 alone exceeds 10, but the delay of candidate 2 frees 4.
  SetCandidates({{100, 1}, {0, -5}}, {{{12}, {1}}, {{0}, {-4}}}, {10});
  for (EnumerationKernel kernel : kKernels) {
    Outcome run = RunCore(s->optimiser, 1, 0, kernel);
    EXPECT_EQ(run.progress.bestNpv, 95.0f);
    EXPECT_EQ(run.progress.bestPosition[0], 1);
    EXPECT_EQ(run.progress.bestPosition[1], 2);
    EXPECT_EQ(run.progress.dataPointCount, 3);
  }
}

// Every combination in the odometer's order, summed in candidate order; a
// combination fits when its complete sums stay within the slack.
struct BruteForce {
  std::int64_t count = 0;
  // Lies below any total the random problems can reach, so the first fitting combination always
  // replaces it.
  float bestNpv = -10000000000.0f;
  Positions best;
};

// Reference search without any cut-off. It adds in single precision and in candidate order on
// purpose: the results are compared for exact equality, and another order of additions could round
// differently.
BruteForce Brute(const OptimiserState& o, int budgets) {
  const int n = o.candidateCount;
  Positions pos(n);
  for (int k = 0; k < n; ++k) pos[k] = o.candidateAlternatives(k + 1);
  BruteForce b;
  for (;;) {
    float npv = 0.0f;
    std::vector<float> use(budgets, 0.0f);
    for (int k = 0; k < n; ++k) {
      npv = npv + o.Candidate(k + 1, pos[k], 0);
      for (int i = 0; i < budgets; ++i) use[i] = use[i] + o.Candidate(k + 1, pos[k], i + 1);
    }
    bool fits = true;
    // A use equal to the slack still fits.
    for (int i = 0; i < budgets; ++i) fits = fits && !(use[i] > o.slack(i + 1));
    if (fits) {
      ++b.count;
      // The strict comparison keeps the first visited of equal totals, as the core must.
      if (npv > b.bestNpv) b.bestNpv = npv, b.best = pos;
    }
    // One step of the odometer: the last wheel goes down by one, and a wheel that passes 1 returns
    // to its top and moves the wheel to its left. With 3 and 2 alternatives, (3,1) is followed by
    // (2,2). When the first wheel runs out too, k reaches -1 and the search is over.
    int k = n - 1;
    while (k >= 0 && --pos[k] < 1) pos[k] = o.candidateAlternatives(k + 1), --k;
    if (k < 0) break;
  }
  return b;
}

TEST_F(Enumeration, MatchesBruteForceOnRandomProblems) {
  std::mt19937 rng(20240611);
  OptimiserState& o = s->optimiser;
  for (int trial = 0; trial < 600; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 6);
    // Every seventh trial takes 24 budgets, far more than the 1 to 10 of the others.
    const int budgets = trial % 7 == 0 ? 24 : 1 + static_cast<int>(rng() % 10);
    const bool negatives = trial % 2 == 1;
    const bool ties = trial % 5 == 0;
    o.candidateCount = n;
    for (int k = 1; k <= n; ++k) {
      o.candidateAlternatives(k) = 1 + static_cast<int>(rng() % 5);
      for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
        // Whole net benefits from 0 to 3 make equal totals likely, which puts the first-visited
        // rule to the test.
        o.Candidate(k, a, 0) = ties ? static_cast<float>(rng() % 4)
                                    : std::uniform_real_distribution<float>(-50, 200)(rng);
        for (int i = 1; i <= budgets; ++i) {
          float u = std::uniform_real_distribution<float>(0, 10)(rng);
          if (negatives && rng() % 3 == 0) u = -u * 0.7f;
          if (rng() % 4 == 0) u = 0.0f;
          o.Candidate(k, a, i) = u;
        }
      }
    }
    // The slack may be negative, so a trial can end without any fitting combination.
    for (int i = 1; i <= budgets; ++i)
      o.slack(i) = std::uniform_real_distribution<float>(-2, 5.0f * n)(rng);
    const BruteForce expected = Brute(o, budgets);
    for (EnumerationKernel kernel : kKernels) {
      Outcome run = RunCore(o, budgets, 0, kernel);
      ASSERT_EQ(run.progress.dataPointCount, expected.count) << "trial " << trial;
      if (expected.count == 0) {
        // Position 0 names no alternative and marks that nothing was found.
        EXPECT_EQ(run.progress.bestPosition[0], 0);
        continue;
      }
      ASSERT_EQ(run.progress.bestNpv, expected.bestNpv) << "trial " << trial;
      ASSERT_EQ(Prefix(Positions(run.progress.bestPosition.begin(), run.progress.bestPosition.end()), n),
                expected.best)
          << "trial " << trial;
    }
  }
}

// Seven candidates of 10, 10, 10, 10, 10, 5, 5 alternatives: 2,500,000
// combinations, all fitting.
class EnumerationRecovery : public OptimiserFixture {
 protected:
  // No combination needs more than 63 of either budget, so the limits of 1000 cut nothing off. The
  // best total is 7 * 5 = 35. The second and fourth candidates reach their 5 with alternative 8 as
  // well as 2, which gives four equal winners; the first visited has 8 in both places.
  void SetUp() override {
    OptimiserFixture::SetUp();
    const int counts[] = {10, 10, 10, 10, 10, 5, 5};
    std::vector<std::vector<float>> npv;
    std::vector<std::vector<std::vector<float>>> use;
    for (int k = 0; k < 7; ++k) {
      npv.emplace_back();
      use.emplace_back();
      for (int a = 1; a <= counts[k]; ++a) {
        // The best total is reached by several combinations; the first
        // visited must win after a resumption too.
        npv.back().push_back(static_cast<float>((a * 7 + k * 3) % 6));
        use.back().push_back({static_cast<float>(a), static_cast<float>(10 - a)});
      }
    }
    SetCandidates(npv, use, {1000.0f, 1000.0f});
    // Set by hand because no preparation runs here; the closing message prints it after OUT OF.
    s->optimiser.combinationCount = 2500000.0f;
  }
  // The m-th visited combination (1-based), every wheel counting down.
  static Positions Visited(std::int64_t m) {
    // Splits the index into one digit per wheel, the last wheel first, and counts each digit down
    // from the top. For m = 1000000 the index 999999 gives the digits 3, 9, 9, 9, 9, 4, 4 and so
    // the positions 7, 1, 1, 1, 1, 1, 1.
    const int counts[] = {10, 10, 10, 10, 10, 5, 5};
    Positions p(7);
    std::int64_t index = m - 1;
    for (int k = 6; k >= 0; --k) {
      p[k] = counts[k] - static_cast<int>(index % counts[k]);
      index /= counts[k];
    }
    return p;
  }
  Checkpoint FileCheckpoint() {
    File* f = s->channels.GetFile(kRecoveryChannel);
    auto c = ReadCheckpoint(*f);
    EXPECT_TRUE(c.has_value());
    // The default keeps a missing checkpoint a failed expectation instead of an access to an empty
    // optional.
    return c.value_or(Checkpoint());
  }
};

TEST_F(EnumerationRecovery, WritesACheckpointEveryMillionFittingCombinations) {
  std::vector<Positions> seen;
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(s->optimiser, 2, t.get());
  Outcome run;
  run.progress = FreshProgress(*t);
  RunEnumeration(*t, &run.progress, kCheckpointInterval, &Record, &run);
  // 2,500,000 fitting combinations pass the interval twice; the last half million ends without a
  // checkpoint.
  ASSERT_EQ(run.checkpoints.size(), 2u);
  EXPECT_EQ(Prefix(run.checkpoints[0], 7), Visited(1000000));
  EXPECT_EQ(Prefix(run.checkpoints[1], 7), Visited(2000000));

  s->optimiser.recoveryMode = 1;
  EnumerateSelections(*s);
  const Checkpoint c = FileCheckpoint();
  // The file keeps the latest checkpoint, not both.
  EXPECT_EQ(c.dataPointCount, 2000000);
  EXPECT_EQ(Positions(c.position.begin(), c.position.begin() + 7), Visited(2000000));
  EXPECT_EQ(env.FileContent("RCV.$$$").size(), 432u);  // the checkpoint and its sealed copy
  EXPECT_TRUE(Shows("DATA POINTS CHECKED =     2500000 OUT OF        2500000."));
}

TEST_F(EnumerationRecovery, SameLinesAndCheckpointOnAnyNumberOfCores) {
  std::string lines;
  Checkpoint first;
  for (int limit : {1, 2, 3, 8}) {
    // Each pass starts from an empty file, output and selection. Otherwise it would resume from
    // the checkpoint of the pass before and print other lines.
    env.SetFile("RCV.$$$", "");
    ASSERT_TRUE(s->channels.Open(kRecoveryChannel, "RCV.$$$", OpenStatus::kReuse));
    env.ClearOutput();
    s->problem.solution.selectedAlternative.Fill(0);
    s->optimiser.recoveryMode = 1;
    s->optimiser.threadLimit = limit;
    EnumerateSelections(*s);
    const Checkpoint c = FileCheckpoint();
    if (limit == 1) {
      lines = env.output();
      first = c;
      EXPECT_EQ(c.dataPointCount, 2000000);
      continue;
    }
    EXPECT_EQ(env.output(), lines) << limit;
    EXPECT_EQ(c.dataPointCount, first.dataPointCount) << limit;
    EXPECT_EQ(c.bestNpv, first.bestNpv) << limit;
    EXPECT_EQ(c.bestPosition, first.bestPosition) << limit;
    EXPECT_EQ(c.position, first.position) << limit;
  }
}

TEST_F(EnumerationRecovery, NoCheckpointWithoutRecovery) {
  s->optimiser.recoveryMode = 0;
  EnumerateSelections(*s);
  EXPECT_EQ(env.FileContent("RCV.$$$").size(), 0u);
}

TEST_F(EnumerationRecovery, ResumptionGivesTheSameAnswer) {
  s->optimiser.recoveryMode = 0;
  EnumerateSelections(*s);
  const std::vector<int> uninterrupted = Selected();

  // The first checkpoint of an interrupted run, as the file would hold it.
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(s->optimiser, 2, t.get());
  // The search cannot be stopped from the callback, so it runs to its end and the flag keeps the
  // second checkpoint from replacing the first.
  struct First {
    bool taken = false;
    EnumerationProgress progress;
  } first;
  EnumerationProgress p = FreshProgress(*t);
  RunEnumeration(*t, &p, kCheckpointInterval,
                 [](void* c, const EnumerationProgress& q) {
                   auto* f = static_cast<First*>(c);
                   if (!f->taken) f->taken = true, f->progress = q;
                 },
                 &first);
  Checkpoint c;
  c.dataPointCount = static_cast<std::int32_t>(first.progress.dataPointCount);
  c.bestNpv = first.progress.bestNpv;
  for (int k = 0; k < 20; ++k) {
    c.bestPosition[k] = first.progress.bestPosition[k];
    c.position[k] = first.progress.position[k];
  }
  s->optimiser.recoveryMode = 1;  // as in the run that wrote it
  // The fingerprint is taken over the same candidates and the same 2 budgets that the resumed run
  // will search.
  c.fingerprint = SearchFingerprint(s->optimiser, 2, s->problem.directory);
  ASSERT_TRUE(WriteCheckpoint(*s->channels.GetFile(kRecoveryChannel), c));

  env.ClearOutput();
  // Clears the answer of the uninterrupted run, so that the comparison below sees what the resumed
  // run chose.
  s->problem.solution.selectedAlternative.Fill(0);
  s->optimiser.recoveryMode = 1;
  EnumerateSelections(*s);
  EXPECT_EQ(Selected(), uninterrupted);
  const std::string line = "RECOVERY FROM DATA POINT =    1000000\n\n";
  EXPECT_TRUE(Shows(line + line + line));
  // The stored combination is counted once more.
  EXPECT_TRUE(Shows("DATA POINTS CHECKED =     2500001 OUT OF"));
}

TEST_F(EnumerationRecovery, RecoveryWithoutAValidCheckpointStartsAfresh) {
  std::vector<std::pair<const char*, std::string>> files = {{"empty", ""},
                                                            {"short", std::string(100, '\0')}};
  Checkpoint wrong;
  wrong.dataPointCount = 5;
  for (int k = 0; k < 20; ++k) wrong.position[k] = 11;  // beyond the wheels
  const auto bytes = EncodeCheckpoint(wrong);
  files.emplace_back("out of range", std::string(bytes.begin(), bytes.end()));
  for (const auto& [what, content] : files) {
    // The file is replaced on each turn, since a run with recovery on leaves a valid checkpoint of
    // its own behind.
    env.SetFile("RCV.$$$", content);
    ASSERT_TRUE(s->channels.Open(kRecoveryChannel, "RCV.$$$", OpenStatus::kReuse));
    env.ClearOutput();
    s->optimiser.recoveryMode = 1;
    EnumerateSelections(*s);
    EXPECT_TRUE(Shows("*** NO VALID RECOVERY CHECKPOINT: ENUMERATION STARTS FROM THE BEGINNING ***"))
        << what;
    EXPECT_FALSE(Shows("RECOVERY FROM DATA POINT")) << what;
    EXPECT_TRUE(Shows("DATA POINTS CHECKED =     2500000")) << what;
  }
}

TEST_F(Enumeration, NoFittingCombinationChoosesNothing) {
  // Even the lowest needs, 6 + 5 = 11, exceed 10. That is a result without a choice, not a failed
  // optimisation.
  SetCandidates({{1, 2}, {3, 4}}, {{{6}, {7}}, {{6}, {5}}}, {10});
  s->optimiser.combinationCount = 4.0f;
  EnumerateSelections(*s);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(Shows("DATA POINTS CHECKED =           0 OUT OF              4."));
  EXPECT_EQ(s->optimiser.optimisationFailed, 0);
}

TEST_F(Enumeration, RecordsTheBestCombination) {
  // (2,2) needs 11 and is out; (2,1) and (1,2) both need exactly 10 and fit, and (2,1) is visited
  // first.
  SetCandidates({{1, 2}, {3, 4}}, {{{6}, {7}}, {{3}, {4}}}, {10});
  EnumerateSelections(*s);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 1}));  // (2,1) and (1,2) both total 5
}

TEST_F(Enumeration, RefusesMoreThanTwentyCandidates) {
  std::vector<std::vector<float>> npv(21, {1, 2});
  std::vector<std::vector<std::vector<float>>> use(21, {{0}, {0}});
  SetCandidates(npv, use, {10});
  EnumerateSelections(*s);
  EXPECT_TRUE(Shows("*** 21 CANDIDATE PROJECTS: TOTAL ENUMERATION TAKES AT MOST 20 ***"));
  EXPECT_EQ(s->optimiser.optimisationFailed, 1);
  EXPECT_EQ(Selected(), std::vector<int>(21, 0));
}

// The count takes bytes 0 to 3, the best total 4 to 7, and the two lists of 20 positions start at
// 8 and 88. The last position is therefore at 88 + 19 * 4 = 164, where -2 is stored as FE FF FF
// FF.
TEST(RecoveryFile, LaysOutTheCheckpointLittleEndian) {
  Checkpoint c;
  c.dataPointCount = 0x01020304;
  c.bestNpv = 1.0f;  // 0x3F800000
  c.bestPosition[0] = 3;
  c.position[19] = -2;
  const auto b = EncodeCheckpoint(c);
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[6], 0x80);
  EXPECT_EQ(b[7], 0x3F);
  EXPECT_EQ(b[8], 3);
  EXPECT_EQ(b[164], 0xFE);
  EXPECT_EQ(b[167], 0xFF);
  const Checkpoint back = DecodeCheckpoint(b);
  EXPECT_EQ(back.dataPointCount, c.dataPointCount);
  EXPECT_EQ(back.bestNpv, 1.0f);
  EXPECT_EQ(back.position[19], -2);
}

}  // namespace
}  // namespace qor
