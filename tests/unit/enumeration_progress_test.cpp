// The figures a long total enumeration shows: its progress line, from a
// handful of combinations to 17^20, and its closing line, whose fixed fields
// give way to words where they cannot hold the count or the total.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "optimise/enumeration_closing_line.h"
#include "optimise/enumeration_progress.h"
#include "optimise/optimise_command.h"
#include "optimiser_fixture.h"

namespace qor {
namespace {

struct ProgressCase {
  double done, total, rate;
  const char* shown;
};
const ProgressCase kProgressCases[] = {
    {0.0, 6.0, 0.0, "0.0%  0 of 6 combinations  0/s  ? left"},
    {3.0, 6.0, 1.0, "50.0%  3 of 6 combinations  1/s  0:00:03 left"},
    {6.0, 6.0, 2.0, "100.0%  6 of 6 combinations  2/s  0:00:00 left"},
    {12345.0, 99999.0, 1000.0, "12.3%  12345 of 99999 combinations  1000/s  0:01:28 left"},
    {100000.0, 200000.0, 100000.0, "50.0%  1.00E+05 of 2.00E+05 combinations  1.00E+05/s  0:00:01 left"},
    // 18 projects of 9 alternatives, at the rate of cut-offs near the top.
    {16656846773039936.0, 150094635296999104.0, 5104556497.6e6,
     "11.1%  1.67E+16 of 1.50E+17 combinations  5.10E+15/s  0:00:26 left"},
    {1.0e6, 1.0e12, 1.0e6, "0.0%  1.00E+06 of 1.00E+12 combinations  1.00E+06/s  12 days left"},
    // 20 projects of 17 alternatives on one slow core.
    {1.0e9, 4.0634e24, 1.0e8, "0.0%  1.00E+09 of 4.06E+24 combinations  1.00E+08/s  1.29E+09 years left"},
    // One more than done would round to 100.0 %.
    {999999.0, 1000000.0, 1.0, "99.9%  1.00E+06 of 1.00E+06 combinations  1/s  0:00:01 left"},
};

TEST(EnumerationProgress, LineKeepsItsWidthAtAnySize) {
  for (const ProgressCase& c : kProgressCases) {
    const std::string text = ProgressText(c.done, c.total, c.rate);
    EXPECT_EQ(text, c.shown);
    EXPECT_LE(text.size(), 79u) << text;  // one line of a terminal
  }
}

TEST(EnumerationProgress, CountsAreWholeBelowAHundredThousand) {
  EXPECT_EQ(ProgressCountText(0.0), "0");
  EXPECT_EQ(ProgressCountText(99999.0), "99999");
  EXPECT_EQ(ProgressCountText(100000.0), "1.00E+05");
  EXPECT_EQ(ProgressCountText(2147483648.0), "2.15E+09");
  EXPECT_EQ(ProgressCountText(1.0e300), "1.00E+300");
}

class EnumerationClosingLine : public OptimiserFixture {
 protected:
  // The projects' alternative counts, set directly.
  void Projects(const std::vector<int>& alternatives) {
    ProjectDirectory& dir = s->problem.directory;
    dir.projectCount = static_cast<int>(alternatives.size());
    for (int p = 1; p <= dir.projectCount; ++p) dir.alternativeCount(p) = alternatives[p - 1];
  }
  std::string Closing(std::int64_t count, float combinationCount) {
    env.ClearOutput();
    WriteDataPointsChecked(*s, count, combinationCount);
    return env.output();
  }
};

TEST_F(EnumerationClosingLine, FixedFieldsWhileTheyHoldTheFigures) {
  Projects({2, 2});
  EXPECT_EQ(Closing(4, 4.0f), "DATA POINTS CHECKED =           4 OUT OF              4.\n\n");
  // Ten of 7 reach the product's stop only at the last project: the whole
  // product, shown as its float.
  Projects(std::vector<int>(10, 7));
  EXPECT_EQ(Closing(248209782, 282475249.0f),
            "DATA POINTS CHECKED =   248209782 OUT OF      282475300.\n\n");
  // Projects of one alternative after the stop change nothing.
  std::vector<int> withSingles(10, 7);
  withSingles.insert(withSingles.end(), 5, 1);
  Projects(withSingles);
  EXPECT_EQ(Closing(248209782, 282475249.0f),
            "DATA POINTS CHECKED =   248209782 OUT OF      282475300.\n\n");
}

TEST_F(EnumerationClosingLine, WordsWhereTheFieldsCannotHoldThem) {
  struct Case {
    std::vector<int> alternatives;
    std::int64_t count;
    const char* expected;  // without the words' second line: the fixed form
    bool words;
  };
  const Case cases[] = {
      // The stop left the eleventh project out: the total passes the field,
      // and the count the product it holds.
      {std::vector<int>(11, 7), 1809946317, "DATA POINTS CHECKED = 1809946317 OUT OF ABOUT 1.98E+09\n", true},
      // A count past 32 bits.
      {std::vector<int>(18, 9), 3112264872, "DATA POINTS CHECKED = 3112264872 OUT OF ABOUT 1.50E+17\n", true},
      // A count below the product as the method choice keeps it keeps the
      // fixed fields, as every run of that size always showed them.
      {std::vector<int>(18, 9), 531441, "DATA POINTS CHECKED =      531441 OUT OF      387420500.\n\n", false},
      {std::vector<int>(10, 10), 5, "DATA POINTS CHECKED =           5 OUT OF      100000000.\n\n", false},
      {std::vector<int>(400, 17), 7, "DATA POINTS CHECKED =           7 OUT OF      410338700.\n\n", false},
  };
  for (const Case& c : cases) {
    Projects(c.alternatives);
    bool whole = true;
    const float shown = CombinationCount(s->problem.directory, &whole);
    EXPECT_FALSE(whole);
    const std::string expected =
        c.words ? std::string(c.expected) + "(TOO MANY COMBINATIONS FOR THE FIXED FIELDS OF THIS LINE)\n\n"
                : std::string(c.expected);
    EXPECT_EQ(Closing(c.count, shown), expected);
  }
}

}  // namespace
}  // namespace qor
