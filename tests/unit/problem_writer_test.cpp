// WRIT PROB: the written command file read into a fresh session rebuilds
// the same problem tables and the same optimisation, for many problems made
// through the real commands; and every amount's text reads back as the
// same binary32 value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "base/session.h"
#include "interpreter/command_loop.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/problem_writer.h"
#include "test_env.h"

namespace qor {
namespace {

// The value the command reader gives a numeric token of this text.
bool ReadBack(const std::string& text, float* value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string number = text.substr(negative ? 1 : 0);
  if (number.find('-') != std::string::npos || number.find(' ') != std::string::npos) return false;
  if (number.find('.') == std::string::npos) number.push_back('.');
  if (number.size() > 30) return false;
  if (!ParseFloatField(number, 0, value)) return false;
  if (negative) *value = -*value;
  return true;
}

TEST(ProblemWriter, AmountTextReadsBackBitForBit) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},          {-0.0f, "-0"},          {1200.7f, "1200.7"},
      {0.1f, ".1"},         {-5.0f, "-5"},          {1e25f, "1E25"},
      {3.4028235e38f, "3.4028235E38"},              {0.00015f, ".00015"},
      {123456.78f, "123456.78"},
  };
  for (const Case& c : cases) EXPECT_EQ(AmountText(c.value), c.text) << c.value;

  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    // Nine digits below 1E-20 need more than a token's 30 characters; no
    // line can enter such a value.
    if (value != 0.0f && std::fabs(value) < 1e-20f) continue;
    const std::string text = AmountText(value);
    float back = 0.0f;
    ASSERT_TRUE(ReadBack(text, &back)) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
  }
}

// A whole run in memory, driven as the command loop drives the program.
struct MemoryRun {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);
  MemoryRun() { EXPECT_TRUE(OpenProjectStore(*s)); }
  std::string Type(const std::vector<std::string>& lines) {
    env.ClearOutput();
    for (const std::string& line : lines) env.AddInput(line);
    CommandLoop(*s, 1);
    return env.output();
  }
};

// Random numbers in the forms people type: digits with a point anywhere,
// a sign, and now and then an exponent.
class RandomProblem {
 public:
  explicit RandomProblem(unsigned seed) : random_(seed) {}

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    if (Chance(4)) lines.push_back("NPV ALL");
    if (Chance(2)) lines.push_back("DISC RATE " + Amount(false));
    const int first = 1990 + Below(10);
    const int periods = 1 + Below(4);
    std::string time = "TIME PERI";
    int year = first;
    for (int k = 0; k < periods; ++k) {
      const int length = 1 + Below(4);
      time += " " + std::to_string(year) + " " + std::to_string(year + length - 1);
      year += length;
    }
    lines.push_back(time);
    const int resources = 1 + Below(2);
    for (int r = 1; r <= resources; ++r) {
      std::string limits = r == 1 ? "CAPI" : "RECU";
      for (int k = 0; k < periods; ++k) limits += " " + std::to_string(100 + Below(5000)) + "." + std::to_string(Below(100));
      lines.push_back(limits);
    }
    if (Chance(3)) lines.push_back("NAME RESO 2     MAINT.     MAINTENANCE  FUNDS");
    if (Chance(3)) lines.push_back("NAME RESO 1     ROADS      ROAD WORKS   BUDGET");

    const int projects = 1 + Below(4);
    for (int p = 1; p <= projects; ++p) {
      const char* types[] = {" MAIN", " NEW", " ONGO", ""};
      const int type = Below(4);
      lines.push_back("PROJ P" + std::to_string(p) + types[type]);
      if (Chance(3)) lines.push_back("NPV");
      const int alternatives = type == 2 ? 1 : 1 + Below(3);
      for (int a = 1; a <= alternatives; ++a) {
        lines.push_back(type == 2 && Chance(2) ? "ALTE NOW" : "ALTE A" + std::to_string(a));
        lines.push_back("ANNU VALU");
        // Under the NPV option the one-number line is the NPV; without it
        // a year without values.
        if (Chance(2)) lines.push_back(Amount(true));
        const int years = Below(6);
        for (int y = 0; y < years; ++y) {
          std::string values = std::to_string(first - 2 + Below(12));
          const int columns = Below(5);
          for (int c = 0; c < columns; ++c) values += " " + Amount(true);
          lines.push_back(values);
        }
        if (Chance(4)) lines.push_back("NPV");
      }
      if (type == 2) {
        for (int i = 1; i <= 4; ++i) {
          if (!Chance(3)) continue;
          std::string row = "PENA TABL " + std::to_string(i);
          for (int j = 0; j < 4; ++j) row += Chance(2) ? " 0" : " " + Amount(true);
          lines.push_back(row);
        }
      }
      if (Chance(4)) lines.push_back("PROJ P" + std::to_string(p));  // leave and come back
    }
    if (Chance(2)) lines.push_back("PRES ALTE P1 A1");
    return lines;
  }

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool Chance(int n) { return Below(n) == 0; }
  std::string Amount(bool sign) {
    std::string digits;
    const int count = 1 + Below(10);
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    if (Chance(3)) {
      digits.insert(static_cast<std::size_t>(Below(count + 1)), ".");
    } else if (Chance(8)) {
      digits += "E" + std::to_string(Below(12));
    }
    return (sign && Chance(4) ? "-" : "") + digits;
  }
  std::mt19937 random_;
};

std::vector<std::uint8_t> Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(p, p + size);
}

// The parts of the tables that mean something: the definition within its
// counts, the directory, and per project the data each alternative's year
// map reaches, its span, penalty table, entered NPV and NPV option.
std::vector<std::uint8_t> Tables(Session& s) {
  ProblemData& pd = s.problem;
  std::vector<std::uint8_t> out;
  auto add = [&](const auto& value) {
    const auto bytes = Bytes(&value, sizeof value);
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  const ProblemDefinition& d = pd.definition;
  add(d.resourceCount);
  add(d.periodCount);
  add(d.discountRate);
  for (int k = 1; k <= d.periodCount; ++k) {
    add(d.periodFirstYear(k));
    add(d.periodLastYear(k));
    for (int r = 1; r <= kMaxResources; ++r) add(d.resourceLimit(r, k));
  }
  for (int r = 1; r <= kNamedResources; ++r) {
    add(d.resourceName(r));
    add(d.resourceHeading(r, 1));
    add(d.resourceHeading(r, 2));
  }
  for (std::size_t i = 0; i < 2; ++i) add(s.commandFirstWord[i]);
  add(pd.entry.allProjectsNpvOption);
  const ProjectDirectory& dir = pd.directory;
  add(dir.projectCount);
  for (int p = 1; p <= dir.projectCount; ++p) {
    add(dir.projectName(p));
    add(dir.projectType(p));
    add(dir.alternativeCount(p));
    add(dir.predeterminedChoice(p));
    LoadProject(s, p);
    const ProjectWorkspace& w = pd.workspace;
    add(w.npvOption);
    add(w.penaltyTable);
    for (int a = 1; a <= dir.alternativeCount(p); ++a) {
      add(dir.alternativeName(p, a));
      add(w.enteredNpv(a));
      add(w.rowCount(a));
      if (w.rowCount(a) == 0) continue;
      add(w.firstYear(a));
      add(w.lastYear(a));
      for (int i = 1; i <= w.lastYear(a) - w.firstYear(a) + 1; ++i) {
        const int row = w.yearRow(a, i);
        add(row);
        if (row == 0) continue;
        add(w.economicCosts(a, row));
        add(w.economicBenefits(a, row));
        for (int q = 1; q <= kMaxResources; ++q) add(w.annualQuantity(a, q, row));
      }
    }
  }
  return out;
}

TEST(ProblemWriter, RandomProblemsReadBackToTheSameTablesAndOptimisation) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    MemoryRun original;
    original.Type(RandomProblem(seed).Lines());
    original.Type({"WRIT PROB", "PROB.DAT"});
    ASSERT_TRUE(original.env.HasFile("PROB.DAT")) << "seed " << seed;
    const std::string file = original.env.FileContent("PROB.DAT");

    MemoryRun copy;
    copy.env.SetFile("PROB.DAT", file);
    copy.Type({"READ INPU", "PROB.DAT"});
    ASSERT_EQ(Tables(*copy.s), Tables(*original.s)) << "seed " << seed << "\n" << file;

    // Written again, the copy gives the same file.
    copy.Type({"WRIT PROB", "AGAIN.DAT"});
    EXPECT_EQ(copy.env.FileContent("AGAIN.DAT"), file) << "seed " << seed;

    const std::string expected = original.Type({"OPTI"});
    EXPECT_EQ(copy.Type({"OPTI"}), expected) << "seed " << seed << "\n" << file;
    for (const std::string& line : [&] {
           std::vector<std::string> lines;
           std::size_t start = 0;
           while (start < file.size()) {
             const std::size_t end = file.find('\n', start);
             lines.push_back(file.substr(start, end - start));
             start = end + 1;
           }
           return lines;
         }()) {
      EXPECT_LE(line.size(), 72u) << line;
    }
  }
}

// Resource names and headings are read back in fixed columns, but their
// line is still split into tokens first: a name that ends like a broken
// number ("1E", typed as "1E5" with the 5 in the skipped column 27) must be
// written so that the reader takes the line.
TEST(ProblemWriter, ResourceNamesThatLookLikeNumbersReadBack) {
  const char* typed[] = {
      "NAME RESO 1     ROADW   1E5 HEADING   HEADING TWO",
      "NAME RESO 1    X1E3 ROADS BUDGET",
      "NAME RESO 2     MAINT     +FIRST HEAD  SECOND    1E0",
  };
  for (const char* line : typed) {
    MemoryRun original;
    original.Type({"TIME PERI 2001 2002", "CAPI 10 10", "RECU 5 5", line, "WRIT PROB", "P.DAT"});
    ASSERT_EQ(original.s->reportedErrorCount, 0) << line;
    const std::string file = original.env.FileContent("P.DAT");
    MemoryRun copy;
    copy.env.SetFile("P.DAT", file);
    copy.Type({"READ INPU", "P.DAT"});
    EXPECT_EQ(copy.s->reportedErrorCount, 0) << line << "\n" << file;
    EXPECT_EQ(Tables(*copy.s), Tables(*original.s)) << line << "\n" << file;
  }
}

TEST(ProblemWriter, RefusesContinuationLines) {
  struct Case {
    std::vector<std::string> lines;
    const char* error;
  };
  const Case cases[] = {
      {{"WRIT"}, "ERROR (0. 1)"},
      {{"STAN PROB"}, "ERROR (0. 1)"},
      {{"TIME PERI 1 2", "WRIT PROB", "X.DAT", "5"}, "ERROR (0. 1)"},
  };
  for (const Case& c : cases) {
    MemoryRun run;
    const std::string out = run.Type(c.lines);
    EXPECT_NE(out.find(c.error), std::string::npos) << c.lines.back() << "\n" << out;
  }
}

TEST(ProblemWriter, KeepsTheWorkspaceAsItWas) {
  MemoryRun run;
  run.Type({"TIME PERI 2000 2001", "CAPI 100", "PROJ A MAIN", "ALTE X", "PROJ B NEW",
            "ALTE Y", "PRIN PROB", "NPV"});
  const ProjectWorkspace before = run.s->problem.workspace;
  const std::int32_t project = run.s->problem.entry.workspaceProject;
  run.Type({"WRIT PROB", "P.DAT"});
  EXPECT_EQ(run.s->problem.entry.workspaceProject, project);
  EXPECT_EQ(std::memcmp(&run.s->problem.workspace, &before, sizeof before), 0);
  // The NPV switch of the project in memory is what the file gives it.
  EXPECT_NE(run.env.FileContent("P.DAT").find("PROJ B NEW\nALTE Y\nALTE DONT\nNPV\n"),
            std::string::npos)
      << run.env.FileContent("P.DAT");
}

}  // namespace
}  // namespace qor
