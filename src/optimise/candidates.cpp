/*
 * Splits the projects into those whose choice is settled and those the optimiser must choose for,
 * then tests whether the budgets can hold them. One pass records each settled choice, or adds a
 * candidate with its NPVs and uses and its lowest use to the running sums. The checks that follow
 * need that pass complete, since they weigh the uses of all the fixed projects and the lowest
 * needs of all the candidates against each limit, and leave the slack for the search.
 */
#include "optimise/candidates.h"

#include "base/channels.h"
#include "base/errors.h"
#include "base/output.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "optimise/optimiser_state.h"
#include "problem/evaluation.h"
#include "problem/problem_data.h"
#include "problem/problem_phrases.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kChoiceIgnored(
    R"t((' ','*** PREDETERMINED CHOICE ',I3,' OF PROJECT ',A4,' NAMES NO ALTERNATIVE: IGNORED ***'))t");

}  // namespace

void PrepareCandidates(Session& s) {
  ProblemData& pd = s.problem;
  const ProblemDefinition& d = pd.definition;
  ProjectDirectory& dir = pd.directory;
  Solution& sol = pd.solution;
  OptimiserState& o = s.optimiser;
  const int resources = d.resourceCount < kMaxResources ? d.resourceCount : kMaxResources;
  const int periods = d.periodCount < kMaxPeriods ? d.periodCount : kMaxPeriods;

  // The whole tables, not only the horizon: nothing of an earlier
  // optimisation may show through.
  sol.periodUse.Fill(0.0f);
  sol.yearUse.Fill(0.0f);
  o.lowestUseSum.Fill(0.0f);

  o.candidateCount = 0;
  for (int p = 1; p <= dir.projectCount; ++p) {
    const std::int32_t count = dir.alternativeCount(p);
    if (count <= 0) {
      sol.selectedAlternative(p) = 0;
      sol.selectedNpv(p) = 0.0f;
      continue;
    }
    LoadProject(s, p);
    pd.entry.workspaceDirty = 1;

    std::int32_t fixed = dir.predeterminedChoice(p);
    // This comes before the test for a single alternative, so a project with one alternative and a
    // predetermined choice of 3 gets the message and is then fixed at 1.
    if (fixed > count) {
      Write(s, kTerminal, kChoiceIgnored, {fixed, dir.projectName(p)});
      fixed = 0;
    }
    if (fixed <= 0 && count == 1) fixed = 1;
    if (fixed > 0) {
      EvaluateAlternative(s, fixed);
      RecordChoice(s, p, fixed);
      continue;
    }

    const int k = ++o.candidateCount;
    o.candidateProject(k) = p;
    o.candidateAlternatives(k) = count;
    const int n = count < kMaxAlternatives ? count : kMaxAlternatives;
    const ProjectWorkspace& w = pd.workspace;
    for (int a = 1; a <= n; ++a) {
      EvaluateAlternative(s, a);
      // Column 0 holds the NPV and the uses follow from column 1: with 4 periods, resource 2 in
      // period 3 is at (2 - 1) * 4 + 3 = 7.
      o.Candidate(k, a, 0) = w.alternativeNpv(a);
      for (int r = 1; r <= resources; ++r)
        for (int t = 1; t <= periods; ++t)
          o.Candidate(k, a, (r - 1) * periods + t) = w.alternativeUse(a, r, t);
    }
    // Adds this candidate's least use of each budget. Candidates using 5 or 3 and 2 or 7 bring the
    // sum to 3 + 2 = 5, which no selection can go below, apart from rounding.
    for (int i = 1; i <= resources * periods; ++i) {
      float lowest = o.Candidate(k, 1, i);
      for (int a = 2; a <= n; ++a)
        if (o.Candidate(k, a, i) < lowest) lowest = o.Candidate(k, a, i);
      o.lowestUseSum(i) = o.lowestUseSum(i) + lowest;
    }
    sol.selectedAlternative(p) = 0;
    sol.selectedNpv(p) = 0.0f;
  }

  // Set before the checks so that either early return leaves the failure standing; only passing
  // every budget clears it.
  o.optimisationFailed = 1;
  for (int r = 1; r <= resources; ++r) {
    for (int t = 1; t <= periods; ++t) {
      const int i = (r - 1) * periods + t;
      const float limit = d.resourceLimit(r, t);
      const float used = sol.periodUse(r, t);
      // Fixed projects over a limit fail here unless the candidates could
      // free that budget (a negative need); the second test judges that.
      if (used > limit && !(o.lowestUseSum(i) < 0.0f)) {
        return ReportError(s, 4, 1,
                           "the fixed choices need " + AmountShown(used) + " of " +
                               ResourceNameText(pd, r) + " in " + PeriodText(pd, t) +
                               ", above its limit of " + AmountShown(limit));
      }
      o.slack(i) = limit - used;
      // Equality passes. With a limit of 100 and 70 used the slack is 30, so a lowest need of 35
      // fails. With 110 used the slack is -10, and a lowest need of -15 still passes.
      if (o.slack(i) < o.lowestUseSum(i)) {
        return ReportError(
            s, 4, 2,
            "in " + PeriodText(pd, t) + " the fixed choices need " + AmountShown(used) + " of " +
                ResourceNameText(pd, r) + " and the other projects at least " +
                AmountShown(o.lowestUseSum(i)) + ", above its limit of " + AmountShown(limit));
      }
    }
  }
  o.optimisationFailed = 0;
}

}  // namespace qor
