#include "interpreter/owned_session.h"
#include "problem_fixture.h"

namespace qor {
namespace {

class DelayAlternatives : public ProblemFixture {
 protected:
  // An ongoing project whose base plan has one row per year, in year order:
  // costs = year offset + 1, benefits 10 x that, capital 100 x, recurrent
  // 1000 x.
  void OngoingBase(int firstYear, int years) {
    EnterAll({"PROJ P ONGO", "ANNU VALU"});
    for (int y = 0; y < years; ++y) {
      const int v = y + 1;
      Enter(std::to_string(firstYear + y) + " " + std::to_string(v) + " " +
            std::to_string(10 * v) + " " + std::to_string(100 * v) + " " +
            std::to_string(1000 * v));
    }
  }
  std::vector<std::string> AlternativeNames() {
    std::vector<std::string> n;
    for (int a = 1; a <= dir().alternativeCount(1); ++a) {
      n.emplace_back(dir().alternativeName(1, a).trimmed());
    }
    return n;
  }
};
using Names = std::vector<std::string>;

TEST_F(DelayAlternatives, WorkedExample) {
  OngoingBase(2000, 5);
  EnterAll({"PENA TABL 2 100 0 0 500", "LEAVE"});
  ASSERT_EQ(AlternativeNames(), (Names{"NOW", "D1Y2", "ABY2"}));

  // D1Y2: 2000-2005, the years after 2001 one later, the penalty in 2002.
  EXPECT_EQ(ws().firstYear(2), 2000);
  EXPECT_EQ(ws().lastYear(2), 2005);
  EXPECT_EQ(ws().rowCount(2), 6);
  EXPECT_EQ(Map(2, 7), (std::vector<int>{1, 2, 6, 3, 4, 5, 0}));
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(ws().economicCosts(2, row), ws().economicCosts(1, row));
    EXPECT_EQ(ws().economicBenefits(2, row), ws().economicBenefits(1, row));
    EXPECT_EQ(ws().annualQuantity(2, 2, row), ws().annualQuantity(1, 2, row));
  }
  EXPECT_EQ(ws().annualQuantity(2, 1, 6), 100.0f);
  EXPECT_EQ(ws().annualQuantity(2, 2, 6), 0.0f);
  EXPECT_EQ(ws().economicCosts(2, 6), 0.0f);

  // ABY2: 2000-2002, rows 1 and 2 the base's 2000 and 2001, the penalty 2002.
  EXPECT_EQ(ws().firstYear(3), 2000);
  EXPECT_EQ(ws().lastYear(3), 2002);
  EXPECT_EQ(ws().rowCount(3), 3);
  EXPECT_EQ(Map(3, 4), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(ws().economicBenefits(3, 2), 20.0f);
  EXPECT_EQ(ws().annualQuantity(3, 1, 3), 500.0f);
  EXPECT_EQ(ws().economicBenefits(3, 3), 0.0f);
  EXPECT_EQ(pd().entry.currentAlternative, 0);  // the editing ended
}

TEST_F(DelayAlternatives, CellsInTableOrderAndRebuiltOnEveryLeave) {
  OngoingBase(2000, 3);
  EnterAll({"PENA TABL 1 50 80 0 200", "3 -100", "LEAVE"});
  EXPECT_EQ(AlternativeNames(), (Names{"NOW", "D1Y1", "D2Y1", "ABY1", "D1Y3"}));
  EXPECT_EQ(ws().annualQuantity(5, 1, ws().yearRow(5, 4)), -100.0f);
  EnterAll({"PROJ P", "LEAVE"});
  EXPECT_EQ(AlternativeNames(), (Names{"NOW", "D1Y1", "D2Y1", "ABY1", "D1Y3"}));
  // A table of zeros leaves the base alone, dropping an ALTE X as well.
  EnterAll({"PROJ P", "PENA TABL 1 0", "3 -0", "ALTE X", "LEAVE"});
  EXPECT_EQ(AlternativeNames(), (Names{"NOW"}));
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(DelayAlternatives, SecondAlteIsReplacedByTheFirstGenerated) {
  OngoingBase(2000, 2);
  EnterAll({"ALTE BASE", "ALTE X", "PENA TABL 4 30", "LEAVE"});
  EXPECT_EQ(AlternativeNames(), (Names{"BASE", "D1Y4"}));
}

TEST_F(DelayAlternatives, PenaltyRowErrors) {
  struct Case {
    const char* line;
    const char* error;
    float row2[4];
  };
  const Case kCases[] = {
      {"PENA TABL 2 1 2 3 4", nullptr, {1, 2, 3, 4}},
      {"2 1 2 3 4 5", "3.6", {1, 2, 3, 4}},
      {"2 7", nullptr, {7, 0, 0, 0}},
      {"2 8 X 9", "0.2", {8, 0, 0, 0}},
      {"2", "0.4", {0, 0, 0, 0}},
      {"PENA TABL 2 1 2 3 4", nullptr, {1, 2, 3, 4}},
      {"5 10", "3.5", {1, 2, 3, 4}},
      {"0 10", "3.5", {1, 2, 3, 4}},
      {"PENA TABL X 10", "0.2", {1, 2, 3, 4}},
      {"2.9 6", nullptr, {6, 0, 0, 0}},
      {"1E30 6", "3.5", {6, 0, 0, 0}},
  };
  Enter("PROJ P ONGO");
  for (const Case& c : kCases) {
    Enter(c.line);
    EXPECT_EQ(Errors(), c.error ? Errs{c.error} : Errs{}) << c.line;
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(ws().penaltyTable(2, j), c.row2[j - 1]) << c.line;
  }
  Enter("PENA TABL");  // without arguments: nothing
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(DelayAlternatives, EveryQuantityColumnIsCopied) {
  // Only resource 1 is defined, and columns 3 to 5 hold the network
  // import's data: all five travel with the base's rows.
  EnterAll({"TIME PERI 2000 2010", "CAPI 100"});
  OngoingBase(2000, 3);
  for (int q = 3; q <= kQuantityColumns; ++q) ws().annualQuantity(1, q, 2) = 7.0f * q;
  // Old data in the slots the generated alternatives will reuse.
  for (int a = 2; a <= 3; ++a) {
    for (int row = 1; row <= kMaxYears; ++row) {
      for (int q = 1; q <= kQuantityColumns; ++q) ws().annualQuantity(a, q, row) = -1.0f;
    }
  }
  EnterAll({"PENA TABL 3 40 0 0 60", "LEAVE"});
  ASSERT_EQ(AlternativeNames(), (Names{"NOW", "D1Y3", "ABY3"}));
  for (int a = 2; a <= 3; ++a) {
    for (int q = 1; q <= kQuantityColumns; ++q) {
      EXPECT_EQ(ws().annualQuantity(a, q, 2), ws().annualQuantity(1, q, 2)) << a << "," << q;
    }
  }
  EXPECT_EQ(ws().annualQuantity(2, 2, 1), 1000.0f);  // resource 2, undefined yet
  // The penalty rows hold the penalty and nothing else.
  const int penaltyRow[] = {0, 0, 4, 4};
  for (int a = 2; a <= 3; ++a) {
    const int e = penaltyRow[a];
    EXPECT_EQ(ws().yearRow(a, 4), e);
    EXPECT_EQ(ws().annualQuantity(a, 1, e), a == 2 ? 40.0f : 60.0f);
    for (int q = 2; q <= kQuantityColumns; ++q) EXPECT_EQ(ws().annualQuantity(a, q, e), 0.0f);
  }
}

TEST_F(DelayAlternatives, NoStaleNpvWithTheNpvOption) {
  EnterAll({"PROJ P ONGO"});
  ws().npvOption = 1;
  EnterAll({"ANNU VALU", "5000", "2000 5 6", "2001 7 8"});
  ws().alternativeNpv(1) = 123.0f;  // an evaluated figure, not the entered one
  for (int a = 2; a <= kMaxAlternatives; ++a) {
    ws().alternativeNpv(a) = -999.0f;
    ws().enteredNpv(a) = -999.0f;
  }
  EnterAll({"PENA TABL 1 10 0 0 20", "LEAVE"});
  ASSERT_EQ(AlternativeNames(), (Names{"NOW", "D1Y1", "ABY1"}));
  for (int a = 2; a <= 3; ++a) {
    EXPECT_EQ(ws().alternativeNpv(a), 5000.0f) << a;
    EXPECT_EQ(ws().enteredNpv(a), 5000.0f) << a;
  }
  // Without the option the evaluation computes it; nothing old is left.
  EnterAll({"PROJ P"});
  ws().npvOption = 0;
  ws().alternativeNpv(2) = -999.0f;
  Enter("LEAVE");
  EXPECT_EQ(ws().alternativeNpv(2), 0.0f);
}

TEST_F(DelayAlternatives, DelaysBeyondTwentyYearsAreLeftOut) {
  OngoingBase(2000, 18);
  EnterAll({"PENA TABL 1 10 20 30 40", "LEAVE"});
  EXPECT_EQ(AlternativeNames(), (Names{"NOW", "D1Y1", "D2Y1", "ABY1"}));
  EXPECT_EQ(ws().lastYear(3), 2019);
  EXPECT_EQ(ws().rowCount(3), 19);
  EnterAll({"PROJ P", "ALTE NOW", "ANNU VALU", "2018 1", "2019 1", "LEAVE"});  // 20 years now
  EXPECT_EQ(AlternativeNames(), (Names{"NOW", "ABY1"}));
}

struct LimitCase {
  std::int32_t firstYear, lastYear;
  Names names;
};

TEST_F(DelayAlternatives, AlternativesEndingBeyondTheLast32BitYearAreLeftOut) {
  // Penalties for a delay of 1, 2 and 3 years and for abandonment, all after
  // project year 1 (abandonment ends at firstYear + 1).
  const LimitCase kCases[] = {
      {INT32_MAX - 5, INT32_MAX - 3, {"NOW", "D1Y1", "D2Y1", "D3Y1", "ABY1"}},
      {INT32_MAX - 3, INT32_MAX - 2, {"NOW", "D1Y1", "D2Y1", "ABY1"}},
      {INT32_MAX - 1, INT32_MAX, {"NOW", "ABY1"}},
      {INT32_MAX, INT32_MAX, {"NOW"}},
  };
  for (const LimitCase& c : kCases) {
    auto fresh = NewSession(env);
    s.swap(fresh);
    ASSERT_TRUE(OpenProjectStore(*s));
    EnterAll({"PROJ P ONGO", "PENA TABL 1 10 20 30 40"});
    // Years this close to the limit cannot be typed (a float token has no
    // such integer), but the generation must not depend on that.
    ws().firstYear(1) = c.firstYear;
    ws().lastYear(1) = c.lastYear;
    ws().rowCount(1) = 1;
    ws().yearRow(1, 1) = 1;
    Enter("LEAVE");
    EXPECT_EQ(AlternativeNames(), c.names) << c.lastYear;
    for (int a = 2; a <= dir().alternativeCount(1); ++a) {
      EXPECT_GT(ws().lastYear(a), c.firstYear) << c.lastYear;  // never wrapped round
    }
  }
}

TEST_F(DelayAlternatives, DelayAfterTheBaseEndsKeepsItsYears) {
  OngoingBase(2000, 2);
  ws().yearRow(1, 3) = 2;  // an old entry beyond the base's span
  EnterAll({"PENA TABL 4 10 0 30 0", "LEAVE"});
  ASSERT_EQ(AlternativeNames(), (Names{"NOW", "D1Y4", "D3Y4"}));
  // D1Y4 spans 2000-2002; the penalty falls in project year 5, after it.
  EXPECT_EQ(ws().lastYear(2), 2002);
  EXPECT_EQ(Map(2, 6), (std::vector<int>{1, 2, 0, 0, 3, 0}));
  EXPECT_EQ(ws().lastYear(3), 2004);
  EXPECT_EQ(Map(3, 6), (std::vector<int>{1, 2, 0, 0, 3, 0}));
}

TEST_F(DelayAlternatives, BaseWithGapsKeepsItsRowNumbers) {
  EnterAll({"PROJ P ONGO", "ANNU VALU", "2003 3", "2000 1", "2005 5"});
  // Base 2000-2005: map 2, 0, 0, 1, 0, 3.
  EnterAll({"PENA TABL 3 9 0 9 9", "LEAVE"});
  ASSERT_EQ(AlternativeNames(), (Names{"NOW", "D1Y3", "D3Y3", "ABY3"}));
  EXPECT_EQ(Map(2, 7), (std::vector<int>{2, 0, 0, 4, 1, 0, 3}));
  EXPECT_EQ(ws().rowCount(2), 4);
  EXPECT_EQ(Map(3, 9), (std::vector<int>{2, 0, 0, 4, 0, 0, 1, 0, 3}));
  EXPECT_EQ(ws().lastYear(3), 2008);
  // Abandonment after year 3 copies the one row among years 1..3.
  EXPECT_EQ(Map(4, 5), (std::vector<int>{1, 0, 0, 2, 0}));
  EXPECT_EQ(ws().rowCount(4), 2);
  EXPECT_EQ(ws().economicCosts(4, 1), 1.0f);
}

}  // namespace
}  // namespace qor
