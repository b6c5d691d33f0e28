// A session with the project store and the recovery file open, and helpers
// that put projects and candidate tables in place directly, so the
// optimiser's steps can be run without typing a problem.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/session.h"
#include "interpreter/owned_session.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "test_env.h"

namespace qor {

class OptimiserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewSession(env);
    ASSERT_TRUE(OpenProjectStore(*s));
    ASSERT_TRUE(s->channels.Open(kRecoveryChannel, "RCV.$$$", OpenStatus::kReuse));
  }

  // Budget periods of one year each from firstYear; one resource per limit
  // row, every limit given.
  void DefineBudgets(int firstYear, const std::vector<std::vector<float>>& limits) {
    ProblemDefinition& d = s->problem.definition;
    d.resourceCount = static_cast<int>(limits.size());
    d.periodCount = static_cast<int>(limits[0].size());
    for (int t = 1; t <= d.periodCount; ++t) {
      d.periodFirstYear(t) = firstYear + t - 1;
      d.periodLastYear(t) = firstYear + t - 1;
    }
    for (int r = 1; r <= d.resourceCount; ++r)
      for (int t = 1; t <= d.periodCount; ++t) d.resourceLimit(r, t) = limits[r - 1][t - 1];
  }

  // Sets alternative a of the workspace to data rows for consecutive years
  // from firstYear: each row {costs, benefits, quantity 1, quantity 2}.
  void SetAlternative(int a, int firstYear, const std::vector<std::vector<float>>& rows) {
    ProjectWorkspace& w = s->problem.workspace;
    w.firstYear(a) = firstYear;
    w.lastYear(a) = firstYear + static_cast<int>(rows.size()) - 1;
    w.rowCount(a) = static_cast<int>(rows.size());
    for (int m = 1; m <= static_cast<int>(rows.size()); ++m) {
      w.yearRow(a, m) = m;
      w.economicCosts(a, m) = rows[m - 1][0];
      w.economicBenefits(a, m) = rows[m - 1][1];
      w.annualQuantity(a, 1, m) = rows[m - 1].size() > 2 ? rows[m - 1][2] : 0.0f;
      w.annualQuantity(a, 2, m) = rows[m - 1].size() > 3 ? rows[m - 1][3] : 0.0f;
    }
  }

  // Appends project p (the next number) with the workspace as it is, and
  // writes it to the store; the workspace is then cleared for the next one.
  int StoreProject(const char* name, int alternatives) {
    ProjectDirectory& dir = s->problem.directory;
    const int p = ++dir.projectCount;
    dir.projectName(p) = Word(name);
    dir.projectType(p) = kTypeMaintenance;
    dir.alternativeCount(p) = alternatives;
    DataEntryState& e = s->problem.entry;
    e.currentProject = 0;
    e.workspaceProject = p;
    e.workspaceDirty = 1;
    SaveProject(*s);
    s->problem.workspace.Clear();
    e.workspaceProject = 0;
    return p;
  }

  // Candidates with the given NPVs and uses, one project per candidate in
  // the store (with those NPVs, no data) so that choices can be recorded.
  // use[k][a] lists the use at combined indices 1..budgets.
  void SetCandidates(const std::vector<std::vector<float>>& npv,
                     const std::vector<std::vector<std::vector<float>>>& use,
                     const std::vector<float>& slack) {
    OptimiserState& o = s->optimiser;
    ProblemDefinition& d = s->problem.definition;
    d.resourceCount = 1;
    d.periodCount = static_cast<int>(slack.size());
    o.candidateCount = static_cast<int>(npv.size());
    for (int k = 1; k <= o.candidateCount; ++k) {
      const int alternatives = static_cast<int>(npv[k - 1].size());
      std::string name = "P";
      name += std::to_string(k);
      for (int a = 1; a <= alternatives; ++a)
        s->problem.workspace.alternativeNpv(a) = npv[k - 1][a - 1];
      o.candidateProject(k) = StoreProject(name.c_str(), alternatives);
      o.candidateAlternatives(k) = alternatives;
      for (int a = 1; a <= alternatives; ++a) {
        o.Candidate(k, a, 0) = npv[k - 1][a - 1];
        for (int i = 1; i <= d.periodCount; ++i) o.Candidate(k, a, i) = use[k - 1][a - 1][i - 1];
      }
    }
    for (int i = 1; i <= d.periodCount; ++i) o.slack(i) = slack[i - 1];
  }

  std::vector<int> Selected() const {
    std::vector<int> out;
    const OptimiserState& o = s->optimiser;
    for (int k = 1; k <= o.candidateCount; ++k)
      out.push_back(s->problem.solution.selectedAlternative(o.candidateProject(k)));
    return out;
  }

  bool Shows(const std::string& text) const { return env.output().find(text) != std::string::npos; }

  TestEnv env;
  std::unique_ptr<Session> s;
};

}  // namespace qor
