// A solved problem set up directly in a session, for the tests of the tidy
// tables and the HTML report, and the command line that starts them. The
// project workspaces go through the project store, as the commands page
// them in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "test_env.h"

namespace qor {

// One project's selected alternative, with one value per data year from
// firstYear on.
struct SelectedProject {
  const char* name;
  const char* alternative;
  float npv, pvCapital, pvRecurrent, roadLength;
  int firstYear;
  std::vector<float> capital, recurrent, netBenefits;
};

class ProgrammeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewSession(env);
    ASSERT_TRUE(OpenProjectStore(*s));
  }

  ProblemDefinition& def() { return s->problem.definition; }
  Solution& sol() { return s->problem.solution; }

  void SetPeriods(std::initializer_list<std::pair<int, int>> periods) {
    int k = 0;
    for (auto [first, last] : periods) {
      ++k;
      def().periodFirstYear(k) = first;
      def().periodLastYear(k) = last;
    }
    def().periodCount = k;
  }

  // Adds the project with its selected alternative as alternative a.
  void AddProject(const SelectedProject& c, int a = 1) {
    ProjectDirectory& dir = s->problem.directory;
    const int p = ++dir.projectCount;
    dir.projectName(p) = Word(c.name);
    dir.projectType(p) = kTypeMaintenance;
    dir.alternativeCount(p) = a;
    dir.alternativeName(p, a) = Word(c.alternative);
    dir.roadLength(p) = c.roadLength;
    sol().selectedAlternative(p) = a;
    sol().selectedNpv(p) = c.npv;
    sol().selectedPvCapital(p) = c.pvCapital;
    sol().selectedPvRecurrent(p) = c.pvRecurrent;

    ProjectWorkspace& w = s->problem.workspace;
    w.Clear();
    const int rows = static_cast<int>(c.capital.size());
    w.firstYear(a) = c.firstYear;
    w.lastYear(a) = c.firstYear + rows - 1;
    w.rowCount(a) = rows;
    for (int row = 1; row <= rows; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      w.yearRow(a, row) = row;
      w.annualQuantity(a, 1, row) = c.capital[i];
      w.annualQuantity(a, 2, row) = c.recurrent[i];
      w.economicCosts(a, row) = 10.0f;
      w.economicBenefits(a, row) = c.netBenefits[i] + 10.0f;
      w.annualQuantity(a, 3, row) = 3.0f;
      w.annualQuantity(a, 4, row) = 100.0f;
      w.annualQuantity(a, 5, row) = 20.0f;
    }
    s->problem.entry.workspaceProject = p;
    s->problem.entry.workspaceDirty = 1;
    SaveProject(*s);
  }

  // Two projects over the years 2001 to 2003 in periods 2001-2002 and 2003,
  // two resources, solved by TOTE. R002 has no road length and data from
  // 2002 on only.
  void SetExample() {
    def().discountRate = 12.0f;
    def().resourceCount = 2;
    SetPeriods({{2001, 2002}, {2003, 2003}});
    def().resourceLimit(1, 1) = 100.0f;
    def().resourceLimit(1, 2) = 50.0f;
    def().resourceLimit(2, 1) = 20.0f;
    def().resourceLimit(2, 2) = 10.0f;
    AddProject({"R001", "OVER", 150.25f, 80.0f, 12.5f, 12.5f, 2001,
                {50, 30, 10}, {5, 5, 4}, {15.5f, 70.25f, 90.75f}});
    AddProject({"R002", "SEAL", 31.0f, 15.0f, 4.0f, 0.0f, 2002,
                {5, 2}, {3, 2}, {12, 18}}, 2);
    sol().periodUse(1, 1) = 95.0f;
    sol().periodUse(1, 2) = 12.0f;
    sol().periodUse(2, 1) = 16.0f;
    sol().periodUse(2, 2) = 6.0f;
    sol().lastMethodIndex = 4;
  }

  // The command line as the reader leaves it: the command word, then any
  // further words.
  void SetCommand(std::initializer_list<const char*> words) {
    TokenList& t = s->tokens;
    t.tokenCount = 0;
    for (const char* w : words) {
      ++t.tokenCount;
      t.token(t.tokenCount) = Token{false, 0.0f, Word(w)};
    }
    t.firstArgument = 2;
  }

  TestEnv env;
  std::unique_ptr<Session> s;
};

}  // namespace qor
