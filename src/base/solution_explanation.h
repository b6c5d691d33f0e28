// The last EXPL of the session, kept for the HTML report beside the
// programme it explains: for each budget whether it binds and what 1 %
// more of it is worth, for each project the runner-up and the NPV given up,
// for each project left at doing nothing the raise that brings it in.
// Plain figures, and the marginal values as the texts EXPL showed, so that
// the report layer reads them without the optimiser and shows what EXPL
// showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct ExplainedBudget {
  std::int32_t resource = 0;
  std::int32_t period = 0;
  bool binding = false;
  // The columns GAIN AT 1% and LP ESTIMATE as EXPL wrote them, without
  // blanks; empty where it wrote none.
  std::string gain;
  std::string estimate;
};

struct ExplainedProject {
  std::int32_t project = 0;
  std::int32_t chosen = 0;
  std::int32_t runnerUp = 0;  // the best other alternative by NPV
  float npvGivenUp = 0.0f;    // 0 when the choice has the highest NPV
};

// A project left at doing nothing and the smallest raise of one limit,
// of those tried, after which solving again takes another alternative.
struct IdleProject {
  std::int32_t project = 0;
  std::int32_t chosen = 0;
  bool found = false;  // false: no raise tried brings it in
  std::int32_t resource = 0;
  std::int32_t period = 0;
  std::int32_t raisePercent = 0;
  float raiseAmount = 0.0f;
  std::int32_t broughtIn = 0;  // the alternative taken after the raise
};

struct SolutionExplanation {
  // The OptimisationRecord::serial of the solution explained; 0: none yet.
  std::int32_t solutionSerial = 0;
  float solutionNpv = 0.0f;
  bool solvedAgain = false;  // the problem as it stands gave a programme
  float solvedAgainNpv = 0.0f;
  // EXPL's sentences that qualify its figures (another programme on
  // solving again, a stop), as it wrote them.
  std::vector<std::string> notes;
  std::vector<ExplainedBudget> budgets;
  std::vector<ExplainedProject> projects;  // projects with a runner-up
  std::vector<IdleProject> idle;

  bool empty() const { return solutionSerial == 0; }
};

}  // namespace qor
