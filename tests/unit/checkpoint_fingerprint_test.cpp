// The fingerprint of the problem that a checkpoint is bound to: it must
// change with everything that decides the search, and with nothing else, so
// that a checkpoint is neither taken for other data nor refused for its own.
#include "optimise/checkpoint_fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

struct Problem {
  OptimiserState o;
  ProjectDirectory dir;
  int budgets = 3;
};

// Three candidates of 2, 3 and 2 alternatives over three budgets, among
// five projects, one of them with a predetermined choice.
std::unique_ptr<Problem> Sample() {
  auto p = std::make_unique<Problem>();
  OptimiserState& o = p->o;
  o.methodState = 3;
  o.recoveryMode = 1;
  o.candidateCount = 3;
  const int alternatives[] = {2, 3, 2};
  for (int k = 1; k <= 3; ++k) {
    o.candidateProject(k) = k + 1;
    o.candidateAlternatives(k) = alternatives[k - 1];
    for (int a = 1; a <= alternatives[k - 1]; ++a)
      for (int i = 0; i <= p->budgets; ++i) o.Candidate(k, a, i) = 0.5f * (k + 2 * a + 3 * i);
  }
  for (int i = 1; i <= p->budgets; ++i) o.slack(i) = 10.0f * i;
  p->dir.projectCount = 5;
  p->dir.predeterminedChoice(1) = 2;
  return p;
}

struct Change {
  const char* what;
  void (*apply)(Problem& p);
  bool changesTheSearch;
};

const Change kChanges[] = {
    {"an NPV by one unit in the last place",
     [](Problem& p) { p.o.Candidate(2, 3, 0) = std::nextafter(p.o.Candidate(2, 3, 0), 100.0f); },
     true},
    {"a use", [](Problem& p) { p.o.Candidate(1, 2, 3) += 1.0f; }, true},
    {"a slack", [](Problem& p) { p.o.slack(2) = 19.0f; }, true},
    {"the project of a candidate", [](Problem& p) { p.o.candidateProject(3) = 5; }, true},
    {"a further alternative", [](Problem& p) { p.o.candidateAlternatives(1) = 3; }, true},
    {"a further candidate", [](Problem& p) { p.o.candidateCount = 4; }, true},
    {"a further budget", [](Problem& p) { p.budgets = 4; }, true},
    {"a predetermined choice", [](Problem& p) { p.dir.predeterminedChoice(4) = 1; }, true},
    {"the number of projects", [](Problem& p) { p.dir.projectCount = 6; }, true},
    {"the method", [](Problem& p) { p.o.methodState = 1; }, true},
    {"the recovery mode", [](Problem& p) { p.o.recoveryMode = 0; }, true},
    // Entries beyond those in use, and settings the enumeration never reads.
    {"an alternative beyond the count", [](Problem& p) { p.o.Candidate(1, 3, 0) = 99.0f; }, false},
    {"a use beyond the budgets", [](Problem& p) { p.o.Candidate(1, 1, 4) = 99.0f; }, false},
    {"a slack beyond the budgets", [](Problem& p) { p.o.slack(4) = 99.0f; }, false},
    {"a candidate beyond the count", [](Problem& p) { p.o.Candidate(4, 1, 0) = 99.0f; }, false},
    {"a choice beyond the projects", [](Problem& p) { p.dir.predeterminedChoice(6) = 1; }, false},
    {"the increments", [](Problem& p) { p.o.incrementCount = 20; }, false},
    {"the time limit", [](Problem& p) { p.o.timeLimitSeconds = 60.0f; }, false},
    {"the combination count", [](Problem& p) { p.o.combinationCount = 12.0f; }, false},
    {"the lowest use sums", [](Problem& p) { p.o.lowestUseSum(1) = -3.0f; }, false},
};

TEST(CheckpointFingerprint, ChangesWithWhatDecidesTheSearchOnly) {
  const auto base = Sample();
  const CheckpointFingerprint unchanged = SearchFingerprint(base->o, base->budgets, base->dir);
  EXPECT_EQ(SearchFingerprint(Sample()->o, base->budgets, Sample()->dir), unchanged);
  for (const Change& c : kChanges) {
    auto p = Sample();
    c.apply(*p);
    const bool changed = SearchFingerprint(p->o, p->budgets, p->dir) != unchanged;
    EXPECT_EQ(changed, c.changesTheSearch) << c.what;
  }
}

}  // namespace
}  // namespace qor
