/*
 * Checks how PrepareCandidates splits the stored projects into fixed ones, whose alternative goes
 * into the solution at once, and candidates left for the search. Each test defines the budgets,
 * stores its projects, sets any predetermined choices and then reads the optimiser state and the
 * solution. What the fixed projects use is taken off the budgets, and the rest is the slack the
 * candidates share.
 */
#include <gtest/gtest.h>

#include "optimise/candidates.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

class Candidates : public OptimiserFixture {
 protected:
  // A project whose alternative a needs uses[a - 1] of resource 1 in the
  // first budget year and has net benefits 10 * a.
  int Project(const char* name, const std::vector<float>& uses) {
    // Resource 2 stays at 0. With uses {5, 6}, alternative 2 has net benefits 20 and needs 6 of
    // resource 1.
    for (int a = 1; a <= static_cast<int>(uses.size()); ++a)
      SetAlternative(a, 2000, {{0.0f, 10.0f * a, uses[a - 1], 0.0f}});
    return StoreProject(name, static_cast<int>(uses.size()));
  }
  OptimiserState& o() { return s->optimiser; }
  Solution& sol() { return s->problem.solution; }
};

TEST_F(Candidates, FixedProjectsAreRecordedAndTheRestBecomeCandidates) {
  DefineBudgets(2000, {{100.0f, 100.0f}});
  Project("EMPT", {});
  const int single = Project("ONE", {4.0f});
  const int chosen = Project("PRES", {1.0f, 2.0f, 3.0f});
  const int free = Project("FREE", {5.0f, 6.0f});
  s->problem.directory.predeterminedChoice(chosen) = 2;
  PrepareCandidates(*s);
  EXPECT_EQ(o().optimisationFailed, 0);
  EXPECT_EQ(sol().selectedAlternative(single), 1);
  EXPECT_EQ(sol().selectedAlternative(chosen), 2);
  EXPECT_EQ(sol().selectedNpv(chosen), 20.0f);
  // The single project's 4 and the chosen alternative's 2 make 6, which leaves a slack of 100 - 6
  // = 94 in year 1.
  EXPECT_EQ(sol().periodUse(1, 1), 6.0f);
  ASSERT_EQ(o().candidateCount, 1);
  EXPECT_EQ(o().candidateProject(1), free);
  EXPECT_EQ(o().candidateAlternatives(1), 2);
  EXPECT_EQ(o().Candidate(1, 2, 0), 20.0f);
  EXPECT_EQ(o().Candidate(1, 2, 1), 6.0f);
  EXPECT_EQ(sol().selectedAlternative(free), 0);
  EXPECT_EQ(o().slack(1), 94.0f);
  EXPECT_EQ(o().slack(2), 100.0f);
  EXPECT_EQ(o().lowestUseSum(1), 5.0f);
}

TEST_F(Candidates, CombinedIndexRunsResourcesOuter) {
  DefineBudgets(2000, {{50.0f, 50.0f, 50.0f}, {60.0f, 60.0f, 60.0f}});
  SetAlternative(1, 2000, {{0, 0, 1, 2}, {0, 0, 3, 4}, {0, 0, 5, 6}});
  SetAlternative(2, 2000, {{0, 0, 0, 0}});
  StoreProject("A", 2);
  PrepareCandidates(*s);
  // With 3 budget years, year y of resource r has index (r - 1) * 3 + y, so index 4 is resource 2
  // in the first year.
  const float expected[] = {1, 3, 5, 2, 4, 6};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(o().Candidate(1, 1, i), expected[i - 1]) << i;
  EXPECT_EQ(o().slack(4), 60.0f);
}

TEST_F(Candidates, FixedUseOverALimitIsError41) {
  DefineBudgets(2000, {{10.0f}});
  const int p = Project("BIG", {1.0f, 11.0f});
  s->problem.directory.predeterminedChoice(p) = 2;
  PrepareCandidates(*s);
  EXPECT_TRUE(Shows("*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES EXCEEDS CONSTRAINTS ***"));
  EXPECT_EQ(o().optimisationFailed, 1);
  EXPECT_EQ(sol().selectedAlternative(p), 2);
}

TEST_F(Candidates, CheapestAlternativesOverTheSlackIsError42) {
  DefineBudgets(2000, {{10.0f, 10.0f}});
  SetAlternative(1, 2000, {{0, 0, 1, 0}, {0, 0, 6, 0}});
  SetAlternative(2, 2000, {{0, 0, 2, 0}, {0, 0, 7, 0}});
  StoreProject("A", 2);
  // A must be stored before alternatives 1 and 2 are filled again for B.
  SetAlternative(1, 2000, {{0, 0, 1, 0}, {0, 0, 5, 0}});
  SetAlternative(2, 2000, {{0, 0, 1, 0}, {0, 0, 9, 0}});
  StoreProject("B", 2);
  PrepareCandidates(*s);
  // Year 2 needs at least min(6, 7) + min(5, 9) = 11 against 10; year 1 needs just 2.
  EXPECT_EQ(o().lowestUseSum(2), 11.0f);
  EXPECT_TRUE(Shows("*** AND LOWEST POSSIBLE ALTERNATIVES EXCEED CONSTRAINTS ***"));
  EXPECT_EQ(o().optimisationFailed, 1);
}

TEST_F(Candidates, ChoiceBeyondTheAlternativesIsIgnoredWithAMessage) {
  DefineBudgets(2000, {{100.0f}});
  const int p = Project("IMP", {1.0f, 2.0f});
  const int q = Project("ONE", {1.0f});
  s->problem.directory.predeterminedChoice(p) = 5;
  s->problem.directory.predeterminedChoice(q) = 3;
  PrepareCandidates(*s);
  EXPECT_TRUE(Shows("*** PREDETERMINED CHOICE   5 OF PROJECT IMP  NAMES NO ALTERNATIVE: IGNORED ***"));
  // An impossible choice counts as none: IMP stays open with its two alternatives, while ONE is
  // fixed at its single one.
  EXPECT_EQ(o().candidateCount, 1);
  EXPECT_EQ(sol().selectedAlternative(q), 1);
}

TEST_F(Candidates, EveryProjectFixedLeavesNoCandidates) {
  DefineBudgets(2000, {{100.0f}});
  Project("ONE", {30.0f});
  PrepareCandidates(*s);
  EXPECT_EQ(o().candidateCount, 0);
  EXPECT_EQ(o().slack(1), 70.0f);
  EXPECT_EQ(o().optimisationFailed, 0);
}

TEST_F(Candidates, FixedUseOverALimitThatACandidateCanFreeIsNotError41) {
  DefineBudgets(2000, {{10.0f}});
  Project("ONE", {12.0f});
  Project("FREE", {-3.0f, 0.0f});
  PrepareCandidates(*s);
  // FREE's alternative 1 needs -3 and brings the total down to 9, so a negative slack alone is no
  // failure.
  EXPECT_EQ(o().optimisationFailed, 0);
  EXPECT_EQ(o().slack(1), -2.0f);
}

}  // namespace
}  // namespace qor
