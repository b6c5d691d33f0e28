// The problem listings against a session whose data are set up directly:
// the layout of the project list, the NPV/COST rule, the bounds of the year
// listing and the program's own line counts for the page break.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/session.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "report/input_listing.h"
#include "report/problem_listing.h"
#include "test_env.h"

namespace qor {
namespace {

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ListingFixture {
  TestEnv env;
  std::unique_ptr<Session> session = NewSession(env);
  Session& s = *session;

  // A project with alternatives named A01, A02, ... in the workspace.
  int AddProject(const char* name, int alternatives, std::int32_t type = kTypeNew) {
    ProjectDirectory& d = s.problem.directory;
    const int p = ++d.projectCount;
    d.projectName(p) = Word(name);
    d.projectType(p) = type;
    d.alternativeCount(p) = alternatives;
    for (int a = 1; a <= alternatives; ++a) {
      const std::string alt = (a < 10 ? "A0" : "A") + std::to_string(a);
      d.alternativeName(p, a) = Word(alt);
    }
    s.problem.entry.workspaceProject = p;
    return p;
  }
};

TEST(ProblemListing, ThirteenAlternativesContinueAfterTwentyFourBlanks) {
  ListingFixture f;
  f.AddProject("P1", 13);
  f.s.reportChannel = kPrinterChannel;  // no pauses
  ListProblemSummary(f.s);
  const std::vector<std::string> lines = Lines(f.env.output());
  // The name and the empty choice column are each followed by 7 blanks.
  const std::string first = "  P1" + std::string(2 + 7 + 4 + 7, ' ') +
                            "A01  A02  A03  A04  A05  A06  A07  A08  A09  A10  ";
  const std::string more = std::string(24, ' ') + "A11  A12  A13  ";
  bool seen = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == first) {
      EXPECT_EQ(lines[i + 1], more);
      seen = true;
    }
  }
  EXPECT_TRUE(seen) << f.env.output();
}

TEST(ProblemListing, PredeterminedChoiceShowsOnlyWhileItNamesAnAlternative) {
  struct Case { std::int32_t choice; const char* shown; };
  constexpr Case kCases[] = {{0, "    "}, {2, "A02 "}, {3, "A03 "}, {4, "    "}, {-1, "    "}};
  for (const Case& c : kCases) {
    ListingFixture f;
    const int p = f.AddProject("P1", 3);
    f.s.problem.directory.predeterminedChoice(p) = c.choice;
    f.s.reportChannel = kPrinterChannel;
    ListProblemSummary(f.s);
    const std::string line = "  P1" + std::string(2 + 7, ' ') + c.shown + std::string(7, ' ') + "A01  A02  A03  ";
    EXPECT_NE(f.env.output().find("\n" + line + "\n"), std::string::npos)
        << "choice " << c.choice << "\n" << f.env.output();
  }
}

TEST(ProblemListing, NpvPerCostIsZeroOnlyForZeroCosts) {
  struct Case { float npv; float pvCost; float ratio; };
  constexpr Case kCases[] = {
      {150.0f, 0.0f, 0.0f}, {150.0f, -0.0f, 0.0f}, {-40.0f, 0.0f, 0.0f},
      {150.0f, 100.0f, 1.5f}, {150.0f, -100.0f, -1.5f}, {0.0f, 7.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    ListingFixture f;
    f.s.problem.workspace.alternativeNpv(1) = c.npv;
    f.s.problem.workspace.alternativePvCost(1) = c.pvCost;
    EXPECT_EQ(NpvPerCost(f.s, 1), c.ratio) << c.npv << " / " << c.pvCost;
  }
}

TEST(InputListing, YearsWithoutDataAreLeftOut) {
  ListingFixture f;
  const int p = f.AddProject("P1", 1);
  f.s.problem.definition.resourceCount = 1;
  ProjectWorkspace& w = f.s.problem.workspace;
  w.firstYear(1) = 1999;
  w.lastYear(1) = 2001;
  w.rowCount(1) = 2;
  w.yearRow(1, 1) = 2;
  w.yearRow(1, 3) = 1;
  w.economicCosts(1, 1) = 5.0f;
  w.economicCosts(1, 2) = 7.0f;
  w.annualQuantity(1, 1, 2) = 3.0f;
  f.s.reportChannel = kPrinterChannel;
  ListAnnualData(f.s, p, 1);
  const std::string out = f.env.output();
  EXPECT_NE(out.find("\n1999       7.00        .00          3.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n2001       5.00        .00           .00\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n2000"), std::string::npos) << out;
}

TEST(InputListing, SpanBeyondTheYearMapIsCutAtTwentyYears) {
  struct Case { std::int32_t first; std::int32_t last; std::size_t lines; };
  constexpr Case kCases[] = {
      {2000, 2040, 20},             // wider than the map
      {2005, 2000, 0},              // reversed
      {-2147483647, 2147483647, 20},  // a difference beyond 32 bits
  };
  for (const Case& c : kCases) {
    ListingFixture f;
    const int p = f.AddProject("P1", 1);
    f.s.problem.definition.resourceCount = 2;
    ProjectWorkspace& w = f.s.problem.workspace;
    w.firstYear(1) = c.first;
    w.lastYear(1) = c.last;
    w.rowCount(1) = 20;
    for (int i = 1; i <= kMaxYears; ++i) w.yearRow(1, i) = i;
    f.s.reportChannel = kPrinterChannel;
    ASSERT_NO_THROW(ListAnnualData(f.s, p, 1));
    // The printer's 4 empty lines, the heading (2 records and an empty one),
    // 3 column headings, the data, then an empty line, the stars and an
    // empty line.
    EXPECT_EQ(Lines(f.env.output()).size(), 4 + 3 + 3 + c.lines + 3) << c.first << ".." << c.last;
  }
}

TEST(InputListing, PenaltyTableCountsItsOwnMeasure) {
  // Heading 4, one per row with a check after each, 1 for the stars. From 20
  // the first row brings the count to 25, the check breaks the page, and the
  // other three rows and the stars count 4 on the new page.
  struct Case { std::int32_t before; std::int32_t after; };
  constexpr Case kCases[] = {{0, 9}, {14, 23}, {20, 4}, {15, 0}};
  for (const Case& c : kCases) {
    ListingFixture f;
    const int p = f.AddProject("P1", 1, kTypeOngoing);
    f.s.reportChannel = kPrinterChannel;
    f.s.lineCount = c.before;
    ListPenaltyTable(f.s, p);
    EXPECT_EQ(f.s.lineCount, c.after) << "from " << c.before;
  }
}

}  // namespace
}  // namespace qor
