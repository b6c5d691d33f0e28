/*
 * Turns the session's last budget sweep and explanation into what the reports read. The sweep is
 * copied level by level into a SweepView, the explanation is handed out as a pointer into the
 * session, and an empty record gives none.
 */
#include "report/planning_records.h"

#include "base/session.h"

namespace qor {

namespace {

SweepPoint PointOf(const BudgetSweepLevel& level) {
  SweepPoint p;
  p.level = level.level;
  p.totalLimit = level.totalLimit;
  p.status = level.status;
  if (level.changed >= 0) p.changed = level.changed;
  if (level.haveBound) p.bound = level.bound;
  if (!level.solved) {
    p.provedEmpty = level.end == SolveEnd::kProvedNoneFits;
    return p;
  }
  p.networkNpv = level.networkNpv;
  if (level.haveBound) p.gapPercent = level.gapPercent;
  // A proved level has no gap left, so gap 0 and a bound equal to its NPV replace whatever the
  // record gave, even where it had no bound.
  if (level.proved()) {
    p.standing = LevelStanding::kProved;
    p.gapPercent = 0.0f;
    p.bound = level.networkNpv;
  } else if (level.end == SolveEnd::kHeuristic) {
    p.standing = LevelStanding::kHeuristic;
  } else {
    p.standing = LevelStanding::kStopped;
  }
  return p;
}

}  // namespace

std::optional<SweepView> SweepOfProgramme(const Session& s) {
  const BudgetSweep& sweep = s.lastSweep;
  if (sweep.empty()) return std::nullopt;
  SweepView view;
  view.resource = sweep.resource;
  view.method = sweep.method;
  for (const BudgetSweepLevel& level : sweep.levels) view.points.push_back(PointOf(level));
  return view;
}

const SolutionExplanation* ExplanationOfProgramme(const Session& s) {
  const SolutionExplanation& e = s.lastExplanation;
  if (e.empty()) return nullptr;
  return &e;
}

}  // namespace qor
