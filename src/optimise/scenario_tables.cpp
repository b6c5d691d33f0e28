/*
 * Evaluates the alternatives of each project once and sorts the projects into fixed ones, whose
 * NPV and use are summed, and candidates, whose figures fill a table. SetSlack can then test many
 * sets of limits against those sums without evaluating anything again. Building borrows the
 * session's workspace to load projects one after another, so it saves the workspace first and
 * restores it last. Sums of use are kept in binary32 and in project order, since another order
 * could round differently.
 */
#include "optimise/scenario_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/session.h"
#include "problem/evaluation.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

// Evaluates every alternative of project p, loaded, into row k of *o.
void CopyAlternatives(Session& s, const ScenarioTables* t, int p, int k, OptimiserState* o) {
  const ProjectWorkspace& w = s.problem.workspace;
  const std::int32_t count = s.problem.directory.alternativeCount(p);
  o->candidateProject(k) = p;
  o->candidateAlternatives(k) = count;
  // The full count is stored above, but only the alternatives that the table has room for are
  // evaluated.
  const int n = count < kMaxAlternatives ? count : kMaxAlternatives;
  for (int a = 1; a <= n; ++a) {
    EvaluateAlternative(s, a);
    // Column 0 holds the NPV and the uses follow by combined index: with 4 periods, resource 2 in
    // period 3 is column 7.
    o->Candidate(k, a, 0) = w.alternativeNpv(a);
    for (int r = 1; r <= t->resources; ++r)
      for (int q = 1; q <= t->periods; ++q)
        o->Candidate(k, a, (r - 1) * t->periods + q) = w.alternativeUse(a, r, q);
  }
}

}  // namespace

bool SolutionIsCurrent(const Session& s) {
  return s.solutionGeneration == s.problemGeneration && s.problem.solution.lastMethodIndex >= 3 &&
         s.optimiser.optimisationFailed == 0;
}

void BuildScenarioTables(Session& s, ScenarioTables* t) {
  ProblemData& pd = s.problem;
  const ProblemDefinition& d = pd.definition;
  const ProjectDirectory& dir = pd.directory;
  // Edits must reach the store before the loop below loads other projects over the workspace.
  SaveProject(s);
  const ProjectWorkspace savedWorkspace = pd.workspace;
  const DataEntryState savedEntry = pd.entry;

  t->resources = d.resourceCount < kMaxResources ? d.resourceCount : kMaxResources;
  t->periods = d.periodCount < kMaxPeriods ? d.periodCount : kMaxPeriods;
  t->budgets = t->resources * t->periods;
  t->projects = dir.projectCount;
  t->fixedAlternative.assign(static_cast<std::size_t>(dir.projectCount), 0);
  t->fixedNpv.assign(static_cast<std::size_t>(dir.projectCount), 0.0f);
  t->fixedUse.fill(0.0f);
  t->heldRow.assign(static_cast<std::size_t>(dir.projectCount), 0);
  t->fixedNpvSum = 0.0;
  t->ofLastSolution = SolutionIsCurrent(s);
  const Solution& sol = pd.solution;
  OptimiserState& o = *t->tables;
  o.lowestUseSum.Fill(0.0f);
  o.candidateCount = 0;
  OptimiserState& h = *t->held;
  h.candidateCount = 0;
  for (int r = 1; r <= t->resources; ++r)
    for (int k = 1; k <= t->periods; ++k) t->limits[(r - 1) * t->periods + k] = d.resourceLimit(r, k);

  // The workspace is never marked dirty here: the evaluated figures are
  // dropped with it, and the store keeps what it held.
  const ProjectWorkspace& w = pd.workspace;
  for (int p = 1; p <= dir.projectCount; ++p) {
    const std::int32_t count = dir.alternativeCount(p);
    if (count <= 0) continue;
    LoadProject(s, p);
    std::int32_t fixed = dir.predeterminedChoice(p);
    // A predetermined choice set now goes before the one held for the last solution.
    if (fixed == 0 && t->ofLastSolution) fixed = sol.heldChoice(p);
    if (fixed > count) fixed = 0;  // names no alternative: OPTI ignores it too
    // This comes before the rule for single alternatives, so a project with just one gets no row
    // in held.
    if (fixed > 0 && count > 1) {
      const int k = ++h.candidateCount;
      t->heldRow[static_cast<std::size_t>(p - 1)] = k;
      CopyAlternatives(s, t, p, k, &h);
    }
    // A single alternative leaves nothing to choose, so the project counts as fixed.
    if (fixed <= 0 && count == 1) fixed = 1;
    if (fixed > 0) {
      EvaluateAlternative(s, fixed);
      t->fixedAlternative[static_cast<std::size_t>(p - 1)] = fixed;
      t->fixedNpv[static_cast<std::size_t>(p - 1)] = w.alternativeNpv(fixed);
      t->fixedNpvSum += w.alternativeNpv(fixed);
      for (int r = 1; r <= t->resources; ++r)
        for (int k = 1; k <= t->periods; ++k) {
          float& used = t->fixedUse[(r - 1) * t->periods + k];
          used = used + w.alternativeUse(fixed, r, k);
        }
      continue;
    }
    const int k = ++o.candidateCount;
    CopyAlternatives(s, t, p, k, &o);
    const int n = count < kMaxAlternatives ? count : kMaxAlternatives;
    for (int i = 1; i <= t->budgets; ++i) {
      // The minimum is taken for each budget separately and may come from different alternatives:
      // uses of (5, 1) and (2, 4) give 2 and 1. The sum is thus a floor that no choice can go
      // below, not a choice that exists.
      float lowest = o.Candidate(k, 1, i);
      for (int a = 2; a <= n; ++a)
        if (o.Candidate(k, a, i) < lowest) lowest = o.Candidate(k, a, i);
      o.lowestUseSum(i) = o.lowestUseSum(i) + lowest;
    }
  }
  pd.workspace = savedWorkspace;
  pd.entry = savedEntry;
}

LimitCheck SetSlack(const ScenarioTables& t, const BudgetLimits& limits, OptimiserState* o) {
  for (int i = 1; i <= t.budgets; ++i) {
    const float limit = limits[i];
    const float used = t.fixedUse[i];
    // Negative use by candidates can bring an overrun back under the limit, so the fixed use alone
    // decides only when the lowest sum is not negative. With limit 100, fixed use 110 and lowest
    // sum -20, the slack of -10 passes both checks.
    if (used > limit && !(o->lowestUseSum(i) < 0.0f)) return LimitCheck::kFixedOverLimit;
    o->slack(i) = limit - used;
    // Returning here leaves the slacks of later budgets as they were.
    if (o->slack(i) < o->lowestUseSum(i)) return LimitCheck::kLowestOverLimit;
  }
  return LimitCheck::kPasses;
}

float ScaledLimit(float limit, float level) {
  const float product = limit * level;
  // An infinite limit also takes this path and is not clamped.
  if (std::isfinite(product) || !std::isfinite(limit)) return product / 100.0f;
  // A limit of 2e38 at level 60 overflows in binary32 at the product, though the result, 1.2e38,
  // fits. At level 200 the result, 4e38, does not fit and is clamped.
  const double scaled = static_cast<double>(limit) * static_cast<double>(level) / 100.0;
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(scaled, -kLargest, kLargest));
}

}  // namespace qor
