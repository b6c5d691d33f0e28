#include <gtest/gtest.h>

#include <vector>

#include "optimise/heuristic.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

class Heuristic : public OptimiserFixture {
 protected:
  std::vector<std::int32_t> Select() {
    std::vector<std::int32_t> current;
    ok = SelectByHeuristic(s->optimiser, s->problem.definition.periodCount, &current);
    return current;
  }
  bool ok = false;
};

using Choice = std::vector<std::int32_t>;

TEST_F(Heuristic, HighestNpvWhenItFitsTheFirstOfEquals) {
  SetCandidates({{5, 9, 9}, {7, 2}}, {{{1}, {2}, {1}}, {{3}, {0}}}, {5});
  EXPECT_EQ(Select(), (Choice{2, 1}));
  EXPECT_TRUE(ok);
}

TEST_F(Heuristic, FirstPhaseJudgesTheCompleteCommittedSum) {
  // 12 alone is over 10, the second candidate's best frees 4.
  SetCandidates({{100, 1}, {7, 2}}, {{{12}, {1}}, {{-4}, {0}}}, {10});
  EXPECT_EQ(Select(), (Choice{1, 1}));
}

TEST_F(Heuristic, NoNpvAboveTheStartTakesTheHighest) {
  SetCandidates({{-3000000, -2000000, -2000000}}, {{{1}, {1}, {1}}}, {5});
  EXPECT_EQ(Select(), (Choice{2}));
}

TEST_F(Heuristic, RepairStepsDownTheLowestPenaltyRatio) {
  // Best ratios (4 + 3) are over 5 by 2; candidate 1 has the lower penalty
  // ratio (60/8 against 50/6) and steps down past its alternative 1, whose
  // use is no lower, to alternative 3. No switch then fits.
  SetCandidates({{100, 60, 0}, {90, 50, 0}}, {{{8}, {4}, {0}}, {{8}, {3}, {0}}}, {5});
  EXPECT_EQ(Select(), (Choice{3, 2}));
  EXPECT_TRUE(ok);
}

TEST_F(Heuristic, ImprovementMakesTheBestSwitchThatFits) {
  // From the best ratios (4 + 3 within 10), 6 instead of 4 fits and gains
  // 20; 8 would gain more but exceeds the budget.
  SetCandidates({{100, 60, 0, 80}, {90, 50, 0}}, {{{8}, {4}, {0}, {6}}, {{8}, {3}, {0}}}, {10});
  EXPECT_EQ(Select(), (Choice{4, 2}));
}

TEST_F(Heuristic, ImprovementTakesTheLastOfEqualGains) {
  // Zero use gives ratio NPV / 0.00001, so both start at alternative 1;
  // either could switch to alternative 2 (gain 9), only one fits in 7.
  SetCandidates({{1, 10, 1000}, {1, 10, 1000}}, {{{0}, {5}, {100}}, {{0}, {5}, {100}}}, {7});
  EXPECT_EQ(Select(), (Choice{1, 2}));
}

TEST_F(Heuristic, NeverMakesASwitchThatExceedsABudget) {
  SetCandidates({{1, 1000000}, {1, 1000}}, {{{0}, {7.5f}}, {{0}, {100}}}, {7.25f});
  EXPECT_EQ(Select(), (Choice{1, 1}));
}

TEST_F(Heuristic, FailsWhenNoCandidateCanStepDown) {
  SetCandidates({{1, 2}}, {{{10}, {10}}}, {5});
  Select();
  EXPECT_FALSE(ok);
  HeuristicSelection(*s);
  EXPECT_TRUE(Shows("Velko ..."));
  EXPECT_TRUE(Shows("*** (4.4) : CAN NOT FIND FEASIBLE FIRST SOLUTION ***"));
  EXPECT_EQ(s->optimiser.optimisationFailed, 1);
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(Heuristic, RecordsTheChoices) {
  SetCandidates({{5, 9, 9}, {7, 2}}, {{{1}, {2}, {1}}, {{3}, {0}}}, {5});
  HeuristicSelection(*s);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 1}));
  EXPECT_EQ(s->optimiser.optimisationFailed, 0);
}

}  // namespace
}  // namespace qor
