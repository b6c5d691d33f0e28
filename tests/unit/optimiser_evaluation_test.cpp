#include <gtest/gtest.h>

#include "optimise/evaluation.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

class Evaluation : public OptimiserFixture {
 protected:
  ProjectWorkspace& w() { return s->problem.workspace; }
};

TEST_F(Evaluation, DiscountsFromTheFirstBudgetYear) {
  DefineBudgets(1997, {{100.0f, 100.0f}});
  s->problem.definition.discountRate = 25.0f;
  SetAlternative(1, 1997, {{0.0f, 100.0f, 7.0f, 1.0f}, {0.0f, 125.0f, 5.0f, 2.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 200.0f);
  EXPECT_EQ(w().alternativePvCapital(1), 7.0f + 5.0f / 1.25f);
  EXPECT_EQ(w().alternativePvRecurrent(1), 1.0f + 2.0f / 1.25f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 7.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 2), 5.0f);
}

TEST_F(Evaluation, YearsBeforeTheHorizonChangeNothing) {
  DefineBudgets(1997, {{100.0f, 100.0f}});
  s->problem.definition.discountRate = 25.0f;
  SetAlternative(1, 1995, {{9.0f, 999.0f, 99.0f, 99.0f},
                           {9.0f, 999.0f, 99.0f, 99.0f},
                           {0.0f, 100.0f, 7.0f, 0.0f},
                           {0.0f, 125.0f, 5.0f, 0.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 200.0f);
  EXPECT_EQ(w().alternativePvCost(1), 0.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 7.0f);
}

TEST_F(Evaluation, YearsAfterTheHorizonCountInPresentValuesOnly) {
  DefineBudgets(1997, {{100.0f}});
  s->problem.definition.discountRate = 25.0f;
  SetAlternative(1, 1997, {{0.0f, 100.0f, 7.0f, 0.0f}, {10.0f, 135.0f, 5.0f, 0.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 200.0f);
  EXPECT_EQ(w().alternativePvCost(1), 8.0f);
  EXPECT_EQ(w().alternativePvCapital(1), 11.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 7.0f);  // the 1998 quantities fall in no period
}

TEST_F(Evaluation, YearWithoutDataStillAdvancesTheFactor) {
  DefineBudgets(2000, {{100.0f, 100.0f, 100.0f}});
  s->problem.definition.discountRate = 25.0f;
  SetAlternative(1, 2000, {{0.0f, 100.0f}, {0.0f, 0.0f}, {0.0f, 156.25f}});
  w().yearRow(1, 2) = 0;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 200.0f);  // 156.25 / 1.5625
}

TEST_F(Evaluation, QuantitiesFallInTheirPeriods) {
  ProblemDefinition& d = s->problem.definition;
  d.resourceCount = 2;
  d.periodCount = 2;
  d.periodFirstYear(1) = 1997, d.periodLastYear(1) = 1998;
  d.periodFirstYear(2) = 1999, d.periodLastYear(2) = 2001;
  SetAlternative(1, 1998, {{0.0f, 0.0f, 3.0f, 4.0f}, {0.0f, 0.0f, 5.0f, 6.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 3.0f);
  EXPECT_EQ(w().alternativeUse(1, 2, 1), 4.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 2), 5.0f);
  EXPECT_EQ(w().alternativeUse(1, 2, 2), 6.0f);
}

TEST_F(Evaluation, EveryOperationIsOneBinary32Rounding) {
  DefineBudgets(2000, {{1.0f, 1.0f, 1.0f}});
  s->problem.definition.discountRate = 7.3f;
  SetAlternative(1, 2000, {{0.1f, 1.7f}, {0.3f, 2.9f}, {0.7f, 3.3f}});
  EvaluateAlternative(*s, 1);
  volatile float growth = 1.0f + 7.3f * 0.01f;
  float factor = 1.0f, npv = 0.0f;
  const float net[] = {1.7f - 0.1f, 2.9f - 0.3f, 3.3f - 0.7f};
  for (float n : net) {
    npv = npv + n / factor;
    factor = factor * growth;
  }
  EXPECT_EQ(w().alternativeNpv(1), npv);
}

TEST_F(Evaluation, NoDataGivesZeroAndKeepsAnEnteredNpv) {
  DefineBudgets(2000, {{1.0f}});
  w().alternativeNpv(1) = 55.0f;
  w().alternativeUse(1, 1, 1) = 3.0f;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 0.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 0.0f);
  w().npvOption = 1;
  w().alternativeNpv(1) = 55.0f;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 55.0f);
}

TEST_F(Evaluation, NpvOptionKeepsTheEnteredValueAtEveryEvaluation) {
  DefineBudgets(1997, {{100.0f, 100.0f}});
  s->problem.definition.discountRate = 10.0f;
  w().npvOption = 1;
  // The last year lies after the horizon and carries costs and benefits.
  SetAlternative(1, 1997, {{0.0f, 0.0f, 4.0f, 1.0f}, {0.0f, 0.0f, 6.0f, 0.0f}, {20.0f, 80.0f, 2.0f, 0.0f}});
  w().alternativeNpv(1) = 5000.0f;
  for (int round = 0; round < 3; ++round) {
    EvaluateAlternative(*s, 1);
    EXPECT_EQ(w().alternativeNpv(1), 5000.0f);
    EXPECT_EQ(w().alternativeUse(1, 1, 1), 4.0f);
    EXPECT_EQ(w().alternativeUse(1, 1, 2), 6.0f);
    // Inside the horizon no present values; after it the factor starts at 1.
    EXPECT_EQ(w().alternativePvCost(1), 20.0f);
    EXPECT_EQ(w().alternativePvCapital(1), 2.0f);
    EXPECT_EQ(w().alternativePvRecurrent(1), 0.0f);
  }
}

TEST_F(Evaluation, EmptyHorizonReportsAndLeavesZeros) {
  ProblemDefinition& d = s->problem.definition;
  d.resourceCount = 1;
  d.periodCount = 1;
  d.periodFirstYear(1) = 2001;
  d.periodLastYear(1) = 2000;
  SetAlternative(1, 2000, {{0.0f, 10.0f, 1.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_TRUE(Shows("*** TIME PERIODS ARE NOT PROPERLY DEFINED ***"));
  EXPECT_EQ(w().alternativeNpv(1), 0.0f);
}

}  // namespace
}  // namespace qor
