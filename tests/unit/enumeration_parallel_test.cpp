// The enumeration spread over workers must count, choose and hand over
// checkpoints exactly as the single-thread run does, for any number of
// workers; a checkpoint made with one number resumes with another, and a
// stopped run resumes to the single-thread answer.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

struct Snapshot {
  std::int64_t count;
  float bestNpv;
  std::array<std::int32_t, kMaxEnumerationLevels> bestPosition;
  std::array<std::int32_t, kMaxEnumerationLevels> position;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const EnumerationProgress& p) {
  return {p.dataPointCount, p.bestNpv, p.bestPosition, p.position};
}

enum class Npv { kSpread, kTies };

// A generated problem: candidates of the given alternative counts, uses in
// [0, 10) (a third of them negative when negatives), the same slack at
// every budget. heavy makes every alternative but the first use a whole
// slack's worth at budget 1, so at most one candidate may leave its first.
struct ProblemCase {
  const char* name;
  std::vector<int> alternatives;
  int budgets;
  Npv npv;
  bool negatives;
  float slack;
  bool heavy;
  std::int64_t checkpointEvery;
};

const ProblemCase kCases[] = {
    {"ties", std::vector<int>(9, 4), 3, Npv::kTies, false, 45.0f, false, 2000},
    {"negative needs", std::vector<int>(8, 5), 4, Npv::kSpread, true, 6.0f, false, 3000},
    {"one alternative each", std::vector<int>(20, 1), 2, Npv::kSpread, false, 100.0f, false, 1},
    {"mostly one alternative", {1, 3, 1, 1, 4, 1, 2, 1, 5, 1, 1, 3, 1, 6, 1, 7, 1, 4}, 5,
     Npv::kTies, true, 30.0f, false, 7},
    {"all fit", std::vector<int>(17, 2), 24, Npv::kSpread, false, 1000.0f, false, 10000},
    {"largest product", std::vector<int>(20, 17), 2, Npv::kSpread, false, 10.0f, true, 17},
};

std::unique_ptr<EnumerationTables> Tables(const ProblemCase& c) {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> spread(-20.0f, 100.0f), use(0.0f, 10.0f);
  o->candidateCount = static_cast<int>(c.alternatives.size());
  for (int k = 1; k <= o->candidateCount; ++k) {
    o->candidateAlternatives(k) = c.alternatives[k - 1];
    for (int a = 1; a <= c.alternatives[k - 1]; ++a) {
      o->Candidate(k, a, 0) = c.npv == Npv::kTies ? static_cast<float>(rng() % 3) : spread(rng);
      for (int i = 1; i <= c.budgets; ++i) {
        float u = use(rng);
        if (c.negatives && rng() % 3 == 0) u = -u;
        if (c.heavy) u = i == 1 && a > 1 ? c.slack * 0.6f : 0.0f;
        o->Candidate(k, a, i) = u;
      }
    }
  }
  for (int i = 1; i <= c.budgets; ++i) o->slack(i) = c.slack;
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, c.budgets, t.get());
  return t;
}

double Visited(const EnumerationTables& t, const std::int32_t* position) {
  double done = 0.0;
  for (int j = 0; j < t.levels; ++j) done = done * t.alternatives[j] + (t.alternatives[j] - position[j]);
  return done;
}

struct Trace {
  const EnumerationTables* t = nullptr;
  std::vector<Snapshot> checkpoints;
  std::vector<double> looks;  // combinations before each look's positions
  std::atomic<int> stop{0};
  int stopAtLook = 0;  // 0: never
  Snapshot end{};
  bool stopped = false;
  EnumerationProgress frontier;
};

void Keep(void* context, const EnumerationProgress& p) {
  static_cast<Trace*>(context)->checkpoints.push_back(Snap(p));
}

void Look(void* context, const std::int32_t* position) {
  auto* r = static_cast<Trace*>(context);
  r->looks.push_back(Visited(*r->t, position));
  if (static_cast<int>(r->looks.size()) == r->stopAtLook) r->stop.store(1);
}

// Every run forced onto the workers, however small.
void RunOn(const EnumerationTables& t, const EnumerationProgress& from, int threads,
         std::int64_t every, Trace* trace) {
  trace->t = &t;
  EnumerationWatch watch;
  watch.look = &Look;
  watch.context = trace;
  watch.stop = &trace->stop;
  EnumerationRun run;
  run.threads = threads;
  run.parallelFrom = 0.0;
  run.watch = &watch;
  run.checkpointEvery = every;
  run.checkpoint = &Keep;
  run.context = trace;
  run.frontier = &trace->frontier;
  EnumerationProgress p = from;
  RunEnumerationOn(t, &p, run);
  trace->end = Snap(p);
  trace->stopped = p.stopped;
}

// The single-thread run of the core itself, every checkpoint kept.
void Single(const EnumerationTables& t, const EnumerationProgress& from, std::int64_t every,
            Trace* r) {
  EnumerationProgress p = from;
  RunEnumeration(t, &p, every, &Keep, r);
  r->end = Snap(p);
}

constexpr int kThreads[] = {1, 2, 3, 8};

TEST(EnumerationParallel, CountsChoosesAndCheckpointsAsOneThread) {
  for (const ProblemCase& c : kCases) {
    auto t = Tables(c);
    Trace single;
  Single(*t, FreshProgress(*t), c.checkpointEvery, &single);
    for (int threads : kThreads) {
      Trace r;
      RunOn(*t, FreshProgress(*t), threads, c.checkpointEvery, &r);
      EXPECT_FALSE(r.stopped) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.end, single.end) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.checkpoints, single.checkpoints) << c.name << ", " << threads << " threads";
      // The progress only moves forwards and never past the end.
      for (std::size_t k = 1; k < r.looks.size(); ++k)
        EXPECT_LE(r.looks[k - 1], r.looks[k]) << c.name << ", " << threads << " threads";
      double total = 1.0;
      for (int a : c.alternatives) total *= a;
      for (double done : r.looks) EXPECT_LT(done, total) << c.name << ", " << threads << " threads";
    }
  }
}

// Declining a checkpoint holds it back; the latest held back one is handed
// over at the end, so the last checkpoint is the single-thread run's last.
struct Declining {
  Trace trace;
  int asked = 0;
};

bool EveryThird(void* context) { return ++static_cast<Declining*>(context)->asked % 3 == 0; }
void KeepDeclining(void* context, const EnumerationProgress& p) {
  static_cast<Declining*>(context)->trace.checkpoints.push_back(Snap(p));
}

TEST(EnumerationParallel, HandsOverTheLatestCheckpointHeldBack) {
  const ProblemCase& c = kCases[0];
  auto t = Tables(c);
  Trace single;
  Single(*t, FreshProgress(*t), c.checkpointEvery, &single);
  ASSERT_GT(single.checkpoints.size(), 10u);
  for (int threads : kThreads) {
    Declining d;
    EnumerationRun run;
    run.threads = threads;
    run.parallelFrom = 0.0;
    run.checkpointEvery = c.checkpointEvery;
    run.checkpoint = &KeepDeclining;
    run.checkpointWanted = &EveryThird;
    run.context = &d;
    EnumerationProgress p = FreshProgress(*t);
    RunEnumerationOn(*t, &p, run);
    EXPECT_EQ(Snap(p), single.end) << threads;
    ASSERT_FALSE(d.trace.checkpoints.empty()) << threads;
    EXPECT_LT(d.trace.checkpoints.size(), single.checkpoints.size()) << threads;
    EXPECT_EQ(d.trace.checkpoints.back(), single.checkpoints.back()) << threads;
    // Each one handed over is one of the single run's, in its order.
    std::size_t k = 0;
    for (const Snapshot& s : d.trace.checkpoints) {
      while (k < single.checkpoints.size() && !(single.checkpoints[k] == s)) ++k;
      EXPECT_LT(k, single.checkpoints.size()) << threads;
    }
  }
}

EnumerationProgress FromSnapshot(const Snapshot& s) {
  EnumerationProgress p;
  p.dataPointCount = s.count;
  p.bestNpv = s.bestNpv;
  p.bestPosition = s.bestPosition;
  p.position = s.position;
  return p;
}

TEST(EnumerationParallel, CheckpointOfOneThreadCountResumesWithAnother) {
  for (const ProblemCase& c : kCases) {
    auto t = Tables(c);
    Trace single;
  Single(*t, FreshProgress(*t), c.checkpointEvery, &single);
    for (int writer : kThreads) {
      Trace written;
      RunOn(*t, FreshProgress(*t), writer, c.checkpointEvery, &written);
      if (written.checkpoints.empty()) continue;
      const Snapshot middle = written.checkpoints[written.checkpoints.size() / 2];
      for (int reader : kThreads) {
        Trace resumed;
        RunOn(*t, FromSnapshot(middle), reader, 0, &resumed);
        // The stored combination, which fits, is counted once more.
        EXPECT_EQ(resumed.end.count, single.end.count + 1) << c.name << ", " << writer << "/" << reader;
        EXPECT_EQ(resumed.end.bestNpv, single.end.bestNpv) << c.name << ", " << writer << "/" << reader;
        EXPECT_EQ(resumed.end.bestPosition, single.end.bestPosition)
            << c.name << ", " << writer << "/" << reader;
      }
    }
  }
}

// Sums the combination in candidate order, as the odometer does.
bool Fits(const EnumerationTables& t, const std::array<std::int32_t, kMaxEnumerationLevels>& position) {
  float use[kEnumerationLanes] = {};
  for (int j = 0; j < t.levels; ++j)
    for (int i = 0; i < t.budgets; ++i) use[i] = use[i] + t.use[j][position[j] - 1][i];
  for (int i = 0; i < t.budgets; ++i)
    if (use[i] > t.slack[i]) return false;
  return true;
}

TEST(EnumerationParallel, StoppedRunResumesToTheSingleThreadAnswer) {
  // 4,194,304 combinations: long enough for a stop at an early look.
  const ProblemCase c{"stop", std::vector<int>(11, 4), 3, Npv::kTies, true, 28.0f, false, 0};
  auto t = Tables(c);
  Trace single;
  Single(*t, FreshProgress(*t), 0, &single);
  int stops = 0;
  for (int threads : kThreads) {
    for (int look : {1, 3}) {
      Trace first;
      first.stopAtLook = look;
      RunOn(*t, FreshProgress(*t), threads, 0, &first);
      if (!first.stopped) {
        EXPECT_EQ(first.end, single.end) << threads;
        continue;
      }
      ++stops;
      // The report holds at least the frontier and never more than all.
      EXPECT_GE(first.end.count, first.frontier.dataPointCount) << threads;
      EXPECT_LE(first.end.count, single.end.count) << threads;
      EXPECT_TRUE(ProgressFits(*t, first.frontier)) << threads;
      const bool atStart = first.frontier.position == FreshProgress(*t).position &&
                           first.frontier.dataPointCount == 0;
      const std::int64_t again = !atStart && Fits(*t, first.frontier.position) ? 1 : 0;
      for (int reader : kThreads) {
        Trace resumed;
        RunOn(*t, first.frontier, reader, 0, &resumed);
        EXPECT_FALSE(resumed.stopped);
        EXPECT_EQ(resumed.end.count, single.end.count + again) << threads << "/" << reader;
        EXPECT_EQ(resumed.end.bestNpv, single.end.bestNpv) << threads << "/" << reader;
        EXPECT_EQ(resumed.end.bestPosition, single.end.bestPosition) << threads << "/" << reader;
      }
    }
  }
  EXPECT_GT(stops, 0);
}

TEST(EnumerationParallel, PreviousPositionStepsBackOneCombination) {
  EnumerationTables t;
  t.levels = 3;
  t.alternatives = {3, 1, 2};
  // The visit: (3,1,2) (3,1,1) (2,1,2) (2,1,1) (1,1,2) (1,1,1).
  std::array<std::int32_t, 3> p = {1, 1, 1};
  const std::array<std::array<std::int32_t, 3>, 6> back = {
      {{1, 1, 2}, {2, 1, 1}, {2, 1, 2}, {3, 1, 1}, {3, 1, 2}, {3, 1, 2}}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(PreviousPosition(t, p.data()));
    EXPECT_EQ(p, back[k]);
  }
  EXPECT_FALSE(PreviousPosition(t, p.data()));
  EXPECT_EQ(p, back[5]);
}

}  // namespace
}  // namespace qor
