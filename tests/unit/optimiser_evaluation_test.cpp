/*
 * Checks EvaluateAlternative on alternative 1. A test sets the budget years, discount rate and
 * yearly rows, runs the evaluation, then reads the results from the same workspace: NPV, present
 * values, and use by resource and period. Present values are discounted, while uses stay in plain
 * quantities. The NPV option must be set before the call, because it decides whether the sum
 * starts from the entered NPV or from zero. Comparisons are exact, and many tests use a rate of 25
 * because its factors 1.25 and 1.5625 have no rounding error in binary.
 */
#include <gtest/gtest.h>

#include "problem/evaluation.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

class Evaluation : public OptimiserFixture {
 protected:
  // Returns a reference, so a test can preset inputs or leftover results in the workspace that the
  // evaluation then works on.
  ProjectWorkspace& w() { return s->problem.workspace; }
};

TEST_F(Evaluation, DiscountsFromTheFirstBudgetYear) {
  DefineBudgets(1997, {{100.0f, 100.0f}});
  s->problem.definition.discountRate = 25.0f;
  // The first budget year has factor 1 and the second 1.25, so the NPV is 100 + 125 / 1.25 = 200.
  // The use in period 2 stays 5, not 4, because quantities are not discounted.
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
  // The rows for 1995 and 1996 carry large figures so that any leak shows. Discounting has to
  // start in 1997: 100 + 125 / 1.25 = 200 holds only if the two earlier years leave the factor at
  // 1.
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
  // 1998 lies past the only budget year but still counts: net 125 / 1.25 = 100, cost 10 / 1.25 =
  // 8, capital 7 + 5 / 1.25 = 11.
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
  // Row 0 marks 2001 as a year without data. If the factor did not advance there, 2002 would be
  // divided by 1.25 and the NPV would be 225.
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
  // The data years sit on both sides of the boundary: 1998 is the last year of period 1 and 1999
  // the first of period 2, so both ends of a period are inclusive.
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
  // The volatile store forces the growth to a 32-bit float before use. The loop then repeats the
  // expected order of operations, dividing by a running factor; a power or a reciprocal could
  // differ in the last bit and fail the exact comparison.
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
  // Leftover results are planted and no rows are set, so the zeros below prove that an evaluation
  // clears what an earlier one left.
  w().alternativeNpv(1) = 55.0f;
  w().alternativeUse(1, 1, 1) = 3.0f;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 0.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 0.0f);
  w().npvOption = 1;
  w().enteredNpv(1) = 55.0f;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 55.0f);
}

TEST_F(Evaluation, NpvOptionInsideTheHorizonAddsOnlyTheUse) {
  DefineBudgets(1997, {{100.0f, 100.0f}, {100.0f, 100.0f}});
  s->problem.definition.discountRate = 10.0f;
  w().npvOption = 1;
  // Both data years lie inside the horizon, so their costs and benefits add nothing to the entered
  // NPV or the present values; only the quantities are taken, by period.
  SetAlternative(1, 1997, {{5.0f, 50.0f, 4.0f, 1.0f}, {7.0f, 70.0f, 6.0f, 2.0f}});
  w().enteredNpv(1) = 5000.0f;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), 5000.0f);
  EXPECT_EQ(w().alternativePvCost(1), 0.0f);
  EXPECT_EQ(w().alternativePvCapital(1), 0.0f);
  EXPECT_EQ(w().alternativePvRecurrent(1), 0.0f);
  EXPECT_EQ(w().alternativeUse(1, 1, 1), 4.0f);
  EXPECT_EQ(w().alternativeUse(1, 2, 2), 2.0f);
}

TEST_F(Evaluation, NpvOptionAddsTheYearsAfterTheHorizonOnce) {
  DefineBudgets(1997, {{100.0f, 100.0f}});
  s->problem.definition.discountRate = 25.0f;
  w().npvOption = 1;
  // Two years inside the horizon, then 1999 and 2000 after it.
  SetAlternative(1, 1997, {{0.0f, 0.0f, 4.0f, 1.0f},
                           {0.0f, 0.0f, 6.0f, 0.0f},
                           {20.0f, 80.0f, 2.0f, 0.0f},
                           {25.0f, 150.0f, 5.0f, 10.0f}});
  // The expected total is 5000 + 60 + 100 = 5160. It goes to alternativeNpv while enteredNpv keeps
  // 5000; writing it back there would add the 160 again in each round.
  w().enteredNpv(1) = 5000.0f;
  // The data years inside the horizon leave the factor at 1, so 1999 is
  // undiscounted and 2000 divided by 1.25 once.
  const float npv = 5000.0f + 60.0f + 125.0f / 1.25f;
  // Evaluating again (a second OPTI, a listing) gives the same figures.
  for (int round = 0; round < 3; ++round) {
    EvaluateAlternative(*s, 1);
    EXPECT_EQ(w().alternativeNpv(1), npv) << round;
    EXPECT_EQ(w().enteredNpv(1), 5000.0f) << round;
    EXPECT_EQ(w().alternativePvCost(1), 20.0f + 25.0f / 1.25f) << round;
    EXPECT_EQ(w().alternativePvCapital(1), 2.0f + 5.0f / 1.25f) << round;
    EXPECT_EQ(w().alternativePvRecurrent(1), 10.0f / 1.25f) << round;
    EXPECT_EQ(w().alternativeUse(1, 1, 1), 4.0f) << round;
    EXPECT_EQ(w().alternativeUse(1, 1, 2), 6.0f) << round;
  }
  // Switching the option off computes the NPV from the data alone; on again,
  // it starts from the entered value as before.
  w().npvOption = 0;
  EvaluateAlternative(*s, 1);
  // With the option off the factor also advances through 1997 and 1998, so 1999 is divided by 1.25
  // squared and 2000 by 1.25 cubed: 38.4 + 64 = 102.4.
  EXPECT_EQ(w().alternativeNpv(1), 60.0f / 1.5625f + 125.0f / 1.953125f);
  w().npvOption = 1;
  EvaluateAlternative(*s, 1);
  EXPECT_EQ(w().alternativeNpv(1), npv);
}

TEST_F(Evaluation, EmptyHorizonReportsAndLeavesZeros) {
  ProblemDefinition& d = s->problem.definition;
  d.resourceCount = 1;
  d.periodCount = 1;
  d.periodFirstYear(1) = 2001;
  d.periodLastYear(1) = 2000;
  // The only period ends before it begins, so the net benefit of 10 in 2000 must not reach the
  // NPV.
  SetAlternative(1, 2000, {{0.0f, 10.0f, 1.0f}});
  EvaluateAlternative(*s, 1);
  EXPECT_TRUE(Shows("*** TIME PERIODS ARE NOT PROPERLY DEFINED ***"));
  EXPECT_EQ(w().alternativeNpv(1), 0.0f);
}

}  // namespace
}  // namespace qor
