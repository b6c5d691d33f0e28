#include "optimise/budget_sweep_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/command_line.h"
#include "base/errors.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "optimise/optimiser_state.h"
#include "optimise/scenario_options.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

const Layout kHeading(
    R"t((/,' ','BUDGET SWEEP OF ',A,' (METHOD ',A4,'),',I4,' LEVELS',/,/,' ','  LEVEL','   TOTAL LIMIT','   NETWORK NPV','  CHANGED','  STATUS',/,' ','-------','  ------------','  ------------','  -------','  ------'))t");
const Layout kRow(R"t((' ',F6.1,'%',F14.2,F14.2,I9,2X,A))t");
const Layout kFirstRow(R"t((' ',F6.1,'%',F14.2,F14.2,9X,2X,A))t");
const Layout kUnsolvedRow(R"t((' ',F6.1,'%',F14.2,14X,9X,2X,A))t");
const Layout kEnd(R"t((' '))t");

// A table of one screen's width at most, and one that a person reads.
constexpr int kMostLevels = 100;
constexpr int kAllResources = 0;

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", value);
  return text;
}

// The gap between a total and a bound on it, as the exact search's
// closing line gives it.
std::string Gap(double bound, float best) {
  const double top = std::max(bound, static_cast<double>(best));
  return Percent(best != 0.0f ? 100.0 * (top - best) / std::fabs(best) : 0.0);
}

std::string Status(const ScenarioResult& r, ScenarioMethod method) {
  if (r.check == LimitCheck::kFixedOverLimit) return "FIXED CHOICES EXCEED A LIMIT (4.1)";
  if (r.check == LimitCheck::kLowestOverLimit) return "LOWEST ALTERNATIVES EXCEED A LIMIT (4.2)";
  if (!r.firstSolution) return "NO FEASIBLE FIRST SOLUTION (4.4)";
  if (!r.finite) return "FIGURES THAT ARE NOT NUMBERS";
  switch (method) {
    case ScenarioMethod::kHeuristic:
      return r.haveBound ? "HEURISTIC, LP GAP " + Gap(r.bound, r.candidateNpv) : "HEURISTIC";
    case ScenarioMethod::kEnumeration:
      if (r.stopped) return "STOPPED, BEST OF " + std::to_string(r.fitting) + " CHECKED";
      if (!r.fits) return "PROVED: NO COMBINATION FITS";
      return "PROVED, " + std::to_string(r.fitting) + " COMBINATIONS FIT";
    case ScenarioMethod::kExact:
      if (r.proved) return r.fits ? "PROVED" : "PROVED: NO SELECTION FITS";
      return r.fits ? "BEST, GAP " + Gap(r.bound, r.candidateNpv) : "STOPPED, NONE FOUND";
  }
  return "";
}

std::string ResourceText(const ProblemDefinition& d, int r) {
  if (r == kAllResources) return "ALL RESOURCES";
  const Text12& name = d.resourceName(r);
  std::string text = std::string(name[0].view()) + std::string(name[1].view()) +
                     std::string(name[2].view().substr(0, 2));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct SweepRequest {
  int resource = kAllResources;  // 1-based, or kAllResources
  std::vector<float> levels;
  ScenarioSettings settings;
};

// Reads "SWEE word from to step options"; false after an error. The
// resource is checked against the problem after the problem's checks.
bool ReadRequest(Session& s, SweepRequest* q) {
  const TokenList& t = s.tokens;
  if (t.tokenCount < 2) return ReportError(s, 0, 4), false;
  if (t.IsNumber(2)) return ReportError(s, 0, 3), false;
  const Word word = t.WordAt(2);
  if (word == Word("ALL")) {
    q->resource = kAllResources;
  } else {
    q->resource = FindWord(word, 1, kResourceCommands, s.commandFirstWord);
    if (q->resource == 0) return ReportError(s, 1, 7), false;
  }
  if (t.tokenCount < 5) return ReportError(s, 0, 4), false;
  for (int k = 3; k <= 5; ++k)
    if (!t.IsNumber(k)) return ReportError(s, 0, 2), false;
  const float from = t.Number(3), to = t.Number(4), step = t.Number(5);
  if (!(from > 0.0f) || !(to >= from) || !(step > 0.0f) || !std::isfinite(to))
    return ReportError(s, 1, 5), false;
  for (int k = 0;; ++k) {
    const float level = from + static_cast<float>(k) * step;
    if (!(level <= to)) break;
    if (k == kMostLevels) return ReportError(s, 1, 5), false;
    q->levels.push_back(level);
  }
  return ReadScenarioOptions(s, 6, true, &q->settings);
}

}  // namespace

void SweepBudget(Session& s) {
  SweepRequest q;
  if (!ReadRequest(s, &q)) return;
  if (!ResolveScenarioMethod(s, &q.settings)) return;
  const ProblemDefinition& d = s.problem.definition;
  if (q.resource > d.resourceCount) return ReportError(s, 1, 6);

  ScenarioTables t;
  BuildScenarioTables(s, &t);
  std::vector<BudgetLimits> limits(q.levels.size(), t.limits);
  std::vector<float> totals(q.levels.size(), 0.0f);
  for (std::size_t l = 0; l < q.levels.size(); ++l) {
    for (int r = 1; r <= t.resources; ++r) {
      if (q.resource != kAllResources && q.resource != r) continue;
      for (int k = 1; k <= t.periods; ++k) {
        const int i = (r - 1) * t.periods + k;
        limits[l][i] = ScaledLimit(t.limits[i], q.levels[l]);
        totals[l] = totals[l] + limits[l][i];
      }
    }
  }
  ScenarioOptions options;
  options.method = MethodFor(q.settings.methodState, t.tables->candidateCount);
  options.timeLimitSeconds = q.settings.timeLimitSeconds;
  options.threads = ScenarioThreads(s, q.settings);
  options.lpBound = true;
  Env& env = s.channels.env();
  options.stop = &env.signals().stop();
  const std::vector<ScenarioResult> results = SolveScenarios(t, limits, options);
  // An interrupt has done its work once the searches stopped on it; a
  // signal that ends the run stays for the command loop.
  env.signals().ClearInterrupt();

  BudgetSweep sweep;
  sweep.resource = ResourceText(d, q.resource);
  sweep.method = options.method == ScenarioMethod::kHeuristic ? "VELK" : "TOTE";
  const ScenarioResult* before = nullptr;
  for (std::size_t l = 0; l < results.size(); ++l) {
    const ScenarioResult& r = results[l];
    BudgetSweepLevel level;
    level.level = q.levels[l];
    level.totalLimit = totals[l];
    level.solved = r.Solved() && r.fits;
    level.networkNpv = level.solved ? r.networkNpv : 0.0f;
    level.status = Status(r, options.method);
    // How the level ended, for the reports that mark it.
    const bool heuristic = options.method == ScenarioMethod::kHeuristic;
    if (!r.Solved()) {
      level.end = SolveEnd::kNoProgramme;
    } else if (heuristic) {
      level.end = SolveEnd::kHeuristic;
    } else if (r.stopped) {
      level.end = SolveEnd::kStoppedByTime;
    } else {
      level.end = r.fits ? SolveEnd::kProved : SolveEnd::kProvedNoneFits;
    }
    if (level.solved && !heuristic && r.haveBound) {
      level.haveBound = true;
      // The search's bound is of the candidates' total: the fixed projects
      // add to it what they add to the network NPV.
      const double above = std::max(r.bound, static_cast<double>(r.candidateNpv)) - r.candidateNpv;
      level.bound = level.networkNpv + static_cast<float>(above);
      level.gapPercent = level.networkNpv != 0.0f
                             ? static_cast<float>(100.0 * (level.bound - level.networkNpv) /
                                                  std::fabs(level.networkNpv))
                             : 0.0f;
    }
    if (level.solved && before != nullptr) {
      level.changed = 0;
      for (std::size_t p = 0; p < r.choice.size(); ++p)
        if (r.choice[p] != before->choice[p]) ++level.changed;
    }
    before = level.solved ? &r : nullptr;
    sweep.levels.push_back(level);
  }

  const int ch = s.reportChannel;
  s.lineCount = 0;
  Write(s, ch, kHeading,
        {sweep.resource, Word(sweep.method), static_cast<std::int32_t>(sweep.levels.size())});
  CountLines(s, 5);
  for (const BudgetSweepLevel& level : sweep.levels) {
    if (!level.solved) {
      Write(s, ch, kUnsolvedRow, {level.level, level.totalLimit, level.status});
    } else if (level.changed < 0) {
      Write(s, ch, kFirstRow, {level.level, level.totalLimit, level.networkNpv, level.status});
    } else {
      Write(s, ch, kRow,
            {level.level, level.totalLimit, level.networkNpv, level.changed, level.status});
    }
    CountLines(s, 1);
  }
  Write(s, ch, kEnd);
  s.lastSweep = std::move(sweep);
}

}  // namespace qor
