/*
 * Feeds period, resource limit, discount rate and resource name commands to their handlers and
 * compares the stored definition with the errors reported. Lines go through the fixture's Enter(),
 * which keeps the previous command for a line starting with a number, so the order of lines
 * matters. Errors() empties the output as it reads, so each check covers just the lines entered
 * since the previous one. The period validity check is also called directly on tables filled by
 * hand.
 */
#include "interpreter/owned_session.h"
#include "problem_fixture.h"

namespace qor {
namespace {

class ProblemDefinitionTest : public ProblemFixture {
 protected:
  // Reads no further than periodCount, so years left in higher slots do not show up here.
  std::vector<std::pair<int, int>> StoredPeriods() {
    std::vector<std::pair<int, int>> p;
    for (int k = 1; k <= def().periodCount; ++k) {
      p.emplace_back(def().periodFirstYear(k), def().periodLastYear(k));
    }
    return p;
  }
};
using Periods = std::vector<std::pair<int, int>>;

struct PeriodCase {
  const char* line;
  Periods periods;
  std::vector<std::string> errors;
};

TEST_F(ProblemDefinitionTest, TimePeriods) {
  // Storing and judging are separate: 2000 1999 is stored as typed and still reports 2.7. Signs
  // and fractions are dropped, so -2000 gives 2000 and 1999.9 gives 1999. A lone year forms no
  // period, which leaves the list empty.
  const PeriodCase kCases[] = {
      {"TIME PERI 1999 2000 2001 2003", {{1999, 2000}, {2001, 2003}}, {}},
      {"TIME PERI 1999 -2000 2001 -2003", {{1999, 2000}, {2001, 2003}}, {}},
      {"TIME PERI 1999.9 2000.7", {{1999, 2000}}, {}},
      {"TIME PERI 1999 2000 2002 2003", {{1999, 2000}, {2002, 2003}}, {"2.7"}},
      {"TIME PERI 1990 1999 2000 2010", {{1990, 1999}, {2000, 2010}}, {"2.7"}},
      {"TIME PERI 2000 1999", {{2000, 1999}}, {"2.7"}},
      {"TIME PERI 0 1", {{0, 1}}, {"2.7"}},
      {"TIME PERI 1999", {}, {"2.7"}},
      {"TIME PERI", {}, {"0.4"}},
      // The largest year a float token holds below 2^31.
      {"TIME PERI 2147483520 -2147483520", {{2147483520, 2147483520}}, {}},
  };
  for (const PeriodCase& c : kCases) {
    // A new session per row starts without periods; the rows expecting an empty list would
    // otherwise see those of the row before.
    auto fresh = NewSession(env);
    s.swap(fresh);
    env.ClearOutput();
    Enter(c.line);
    EXPECT_EQ(StoredPeriods(), c.periods) << c.line;
    EXPECT_EQ(Errors(), c.errors) << c.line;
  }
}

TEST_F(ProblemDefinitionTest, YearBeyond32BitsRefusesTheLine) {
  // Refused before or after other years of the line, on a command line or a
  // continuation line: the periods stay as they were.
  const char* const kLines[] = {
      "TIME PERI 1E30 -1E30",        "TIME PERI 2005 2006 1 1E38", "TIME PERI 2147483648 1",
      "TIME PERI 1 -2147483648",     "TIME PERI 2005 -3E9",        "2005 2006 1E30 1E30",
  };
  for (const char* line : kLines) {
    // Puts two valid periods back before each refused line, so that any change the line makes is
    // visible.
    EnterAll({"TIME PERI 1999 2000 2001 2002"});
    EXPECT_EQ(Errors(), Errs{});
    Enter(line);
    EXPECT_EQ(Errors(), Errs{"2.7"}) << line;
    EXPECT_EQ(StoredPeriods(), (Periods{{1999, 2000}, {2001, 2002}})) << line;
    // Slot 3 is where the continuation line would put 2005. StoredPeriods() stops at the count and
    // would miss a year written there.
    EXPECT_EQ(def().periodFirstYear(3), 0) << line;
    EXPECT_EQ(PeriodsInvalid(*s), 0) << line;
  }
}

TEST_F(ProblemDefinitionTest, TimePeriodsContinueAfterTheLastCompletePeriod) {
  // The unpaired 2001 is not kept, so the continuation has to repeat it: 2001 2002 becomes period
  // 2.
  EnterAll({"TIME PERI 1999 2000 2001", "2001 2002"});
  EXPECT_EQ(StoredPeriods(), (Periods{{1999, 2000}, {2001, 2002}}));
  // The odd first line reported the single period as valid.
  EXPECT_EQ(Errors(), Errs{});
  // A new TIME PERI starts again at period 1.
  Enter("TIME PERI 2010 2011");
  EXPECT_EQ(StoredPeriods(), (Periods{{2010, 2011}}));
}

TEST_F(ProblemDefinitionTest, ThirteenthPeriodIsRefusedOnce) {
  std::string line = "TIME PERI";
  // Builds 13 one-year periods, 2000 to 2012; the one for 2012 finds no slot.
  for (int y = 2000; y < 2013; ++y) line += " " + std::to_string(y) + " " + std::to_string(y);
  Enter(line);
  EXPECT_EQ(def().periodCount, 12);
  EXPECT_EQ(Errors(), Errs{"1.1"});
  Enter("2020 2021");  // a continuation has no room either
  EXPECT_EQ(def().periodCount, 12);
  EXPECT_EQ(Errors(), Errs{"1.1"});
}

TEST_F(ProblemDefinitionTest, NonNumericYearKeepsThePeriodCount) {
  EnterAll({"TIME PERI 1999 2000 2001 2002", "TIME PERI 2005 2006 X"});
  EXPECT_EQ(Errors(), Errs{"0.2"});
  // Only the pair 2005 2006 was complete, yet the count stays at 2 from the earlier line, not 1.
  // Period 1 has already been overwritten by then.
  EXPECT_EQ(def().periodCount, 2);
  EXPECT_EQ(def().periodFirstYear(1), 2005);  // stored before the fault
}

TEST_F(ProblemDefinitionTest, ConstraintsContinueWithOneCounterForAllResources) {
  // The counter holds the next period to fill: 100 goes to period 1, the continuation fills 2 and
  // 3, and 4 remains. RECU then starts again at 1 for its own resource.
  EnterAll({"TIME PERI 2000 2000 2001 2001 2002 2002", "CAPI 100", "200 300"});
  EXPECT_EQ(def().resourceLimit(1, 1), 100.0f);
  EXPECT_EQ(def().resourceLimit(1, 2), 200.0f);
  EXPECT_EQ(def().resourceLimit(1, 3), 300.0f);
  EXPECT_EQ(def().nextConstraintPeriod, 4);
  EnterAll({"RECU 5", "6"});
  EXPECT_EQ(def().resourceLimit(2, 1), 5.0f);
  EXPECT_EQ(def().resourceLimit(2, 2), 6.0f);
  EXPECT_EQ(def().resourceCount, 2);
  // Extra values count: the continuation lands beyond the periods.
  EnterAll({"CAPI 1 2 3 4", "9"});
  EXPECT_EQ(def().resourceLimit(1, 3), 3.0f);
  // Four values move the counter to 5 although there are three periods; the 9 then moves it to 6
  // without an error and without touching period 3.
  EXPECT_EQ(def().nextConstraintPeriod, 6);
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProblemDefinitionTest, ConstraintErrors) {
  // Limits need periods first; without them the line is refused and no resource is counted.
  Enter("CAPI 100");
  EXPECT_EQ(Errors(), Errs{"1.2"});
  EXPECT_EQ(def().resourceCount, 0);
  // A zero limit is reported but does not stop the line: the 0 is stored and 120 still reaches
  // period 3.
  EnterAll({"TIME PERI 2000 2000 2001 2001 2002 2002", "CAPI 100 0 120"});
  EXPECT_EQ(Errors(), Errs{"1.5"});
  EXPECT_EQ(def().resourceLimit(1, 2), 0.0f);
  EXPECT_EQ(def().resourceLimit(1, 3), 120.0f);
  Enter("CAPI");
  EXPECT_EQ(Errors(), Errs{"0.2"});
  // A word does stop the line: 7 is stored before X, while 9 is never reached, so period 3 keeps
  // its 120.
  EnterAll({"CAPI 7 X 9"});
  EXPECT_EQ(Errors(), Errs{"0.2"});
  EXPECT_EQ(def().resourceLimit(1, 1), 7.0f);
  EXPECT_EQ(def().resourceLimit(1, 3), 120.0f);
  EXPECT_EQ(def().nextConstraintPeriod, 1);  // not advanced
  Enter("CAPI -5");
  EXPECT_EQ(Errors(), Errs{"1.5"});
}

TEST_F(ProblemDefinitionTest, Res3IsRefused) {
  // The valid period rules out error 1.2, leaving the resource itself as the reason for the
  // refusal.
  EnterAll({"TIME PERI 2000 2001", "RES3 100"});
  EXPECT_EQ(Errors(), Errs{"1.6"});
  EXPECT_EQ(def().resourceCount, 0);
  EXPECT_EQ(def().nextConstraintPeriod, 0);
}

TEST_F(ProblemDefinitionTest, DiscountRate) {
  Enter("DISC RATE 12.5");
  EXPECT_EQ(def().discountRate, 12.5f);
  Enter("DISC -3");
  EXPECT_EQ(def().discountRate, -3.0f);
  Enter("DISC RATE");
  EXPECT_EQ(Errors(), Errs{"0.4"});
  // RAT does not match RATE, so Enter() passes it on as the first argument, where a number is
  // expected. DISC -3 works because the second word may be left out.
  Enter("DISC RAT 5");
  EXPECT_EQ(Errors(), Errs{"0.2"});
  EXPECT_EQ(def().discountRate, -3.0f);
}

struct RateCase {
  const char* line;
  float stored;  // the rate afterwards; it was 8 before
  std::vector<std::string> errors;
};

TEST_F(ProblemDefinitionTest, DiscountRateOfMinus100OrBelowIsRefused) {
  // At -100 % the discount factor is 0, below it negative.
  const RateCase kCases[] = {
      {"DISC RATE -100", 8.0f, {"0.2"}},
      {"DISC RATE -100.0001", 8.0f, {"0.2"}},
      {"DISC RATE -250", 8.0f, {"0.2"}},
      {"DISC RATE -1E30", 8.0f, {"0.2"}},
      {"DISC RATE -99.99", -99.99f, {}},
      {"DISC RATE -0", -0.0f, {}},
      {"DISC RATE 1E30", 1e30f, {}},
  };
  for (const RateCase& c : kCases) {
    // Starting from 8 each time shows a refusal as an unchanged rate.
    Enter("DISC RATE 8");
    Enter(c.line);
    // Negative and positive zero compare equal, so the -0 row proves that zero is accepted, not
    // that its sign is kept.
    EXPECT_EQ(def().discountRate, c.stored) << c.line;
    EXPECT_EQ(Errors(), c.errors) << c.line;
  }
}

struct InvalidCase {
  Periods periods;
  int invalid;
};

TEST_F(ProblemDefinitionTest, PeriodsInvalid) {
  // Both end years count towards the span: 1990 to 2009 is 2009 - 1990 + 1 = 20 years, the longest
  // accepted here. The first year must be at least 1, and no periods at all is invalid too.
  const InvalidCase kCases[] = {
      {{}, 1},
      {{{1999, 2000}, {2001, 2003}}, 0},
      {{{1, 20}}, 0},
      {{{0, 5}}, 1},
      {{{1990, 1999}, {2000, 2009}}, 0},  // 20 years
      {{{1990, 1999}, {2000, 2010}}, 1},  // 21 years
      {{{2000, 2001}, {2003, 2004}}, 1},  // gap
      {{{2000, 2001}, {2001, 2004}}, 1},  // overlap
      {{{2000, 2001}, {2003, 2002}}, 1},
      {{{2000, 2000}, {2001, 2001}, {2002, 2002}}, 0},
  };
  for (const InvalidCase& c : kCases) {
    // Writes the tables directly, so combinations can be tried without the command's own checks.
    // Slots above the new count may still hold years from earlier rows.
    def().periodCount = static_cast<std::int32_t>(c.periods.size());
    for (std::size_t k = 0; k < c.periods.size(); ++k) {
      def().periodFirstYear(static_cast<int>(k) + 1) = c.periods[k].first;
      def().periodLastYear(static_cast<int>(k) + 1) = c.periods[k].second;
    }
    EXPECT_EQ(PeriodsInvalid(*s), c.invalid) << testing::PrintToString(c.periods);
  }
}

// Pads or cuts to 12 characters and packs them four to a word: MAINT becomes "MAIN", "T   " and
// four blanks.
Text12 Text(const char* t) {
  std::string text(t);
  text.resize(12, ' ');
  return {Word(text.substr(0, 4)), Word(text.substr(4, 4)), Word(text.substr(8, 4))};
}

TEST_F(ProblemDefinitionTest, NameResourceReadsFixedColumns) {
  //     columns:  1234567890123456789012345678901234567890123456789012
  Enter("NAME RESO 1     ROADWORKSX  ROAD WORKS  BUDGET 2000XYZ");
  EXPECT_EQ(def().resourceName(1), Text("ROADWORKSX"));
  EXPECT_EQ(def().resourceHeading(1, 1), Text(" ROAD WORKS "));
  EXPECT_EQ(def().resourceHeading(1, 2), Text(" BUDGET 2000"));
  EXPECT_EQ(def().resourceCount, 1);
  EXPECT_EQ(s->commandFirstWord[0], Word("ROAD"));
  // The new word is the constraint command now; CAPI no longer is.
  EXPECT_EQ(FindWord(Word("CAPI"), 1, kCommandCount, s->commandFirstWord), 0);

  // A short line blanks the headings.
  Enter("NAME RESO 2     MAINT");
  EXPECT_EQ(def().resourceName(2), Text("MAINT"));
  EXPECT_EQ(def().resourceHeading(2, 1), Text(""));
  EXPECT_EQ(def().resourceCount, 2);
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProblemDefinitionTest, NameResourceErrors) {
  // "ALTE" is a later command word: the name is kept, the word is not.
  Enter("NAME RESO 1     ALTERNATE");
  EXPECT_EQ(Errors(), Errs{"1.7"});
  EXPECT_EQ(def().resourceName(1), Text("ALTERNATE"));
  EXPECT_EQ(s->commandFirstWord[0], Word("CAPI"));
  Enter("NAME RESO 2     CAPITAL");  // entry 1 is earlier: accepted
  EXPECT_EQ(Errors(), Errs{});
  // Only resources 1 and 2 can be renamed; the third keeps its preset name.
  Enter("NAME RESO 3     THIRD");
  EXPECT_EQ(Errors(), Errs{"1.6"});
  EXPECT_EQ(def().resourceName(3), Text("RES3"));
  Enter("NAME RESO 0     X");
  // 1E20 does not fit an int, and converting such a float is undefined in C++, so the range has to
  // be tested on the float.
  Enter("NAME RESO 1E20  X");
  Enter("NAME RESO");
  Enter("NAME RESO X");
  // Four lines were entered since the last check, so their errors appear together in entry order.
  EXPECT_EQ(Errors(), (Errs{"1.6", "1.6", "0.4", "0.2"}));
  EXPECT_EQ(def().resourceCount, 2);
}

}  // namespace
}  // namespace qor
