/*
 * Solves the problem once for each level of a scaled budget and reports the levels as one table.
 * ReadRequest turns the command's tokens into a resource, a list of percentages and the settings;
 * SweepBudget then copies the problem's limits for each level, scales the chosen ones and has all
 * levels solved in one call. The results come back in level order and become sweep rows, with
 * Status, TotalField and ResourceText making the texts. Those rows are printed and then kept in
 * the session, so the stored sweep and the table show the same figures.
 */
#include "optimise/budget_sweep_command.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/command_line.h"
#include "base/errors.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "optimise/optimiser_state.h"
#include "optimise/scenario_options.h"
#include "optimise/scenario_outcome.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

const Layout kHeading(
    R"t((/,' ','BUDGET SWEEP OF ',A,' (METHOD ',A4,'),',I4,' LEVELS',/,/,' ','  LEVEL','   TOTAL LIMIT','   NETWORK NPV','  CHANGED','  STATUS',/,' ','-------','  ------------','  ------------','  -------','  ------'))t");
const Layout kTimeLimit(R"t((/,' ','EACH LEVEL IS SEARCHED FOR AT MOST ',A,' SECONDS (TIME SETS IT)'))t");
const Layout kRow(R"t((' ',F6.1,'%',A14,F14.2,I9,2X,A))t", Overflow::kWiden);
// The blanks keep the columns in line: 9X stands where kRow has I9, and in kUnsolvedRow 14X stands
// where it has F14.2.
const Layout kFirstRow(R"t((' ',F6.1,'%',A14,F14.2,9X,2X,A))t", Overflow::kWiden);
const Layout kUnsolvedRow(R"t((' ',F6.1,'%',A14,14X,9X,2X,A))t", Overflow::kWiden);
const Layout kStoppedByTime(
    R"t((/,' ',I4,' LEVELS STOPPED AT THE TIME LIMIT: EACH SHOWS THE BEST PROGRAMME FOUND,',/,' ','NOT PROVED, AND THE BOUND THAT NO PROGRAMME AT THAT LEVEL EXCEEDS'))t");
const Layout kStoppedByInterrupt(
    R"t((/,' ','THE SWEEP WAS STOPPED BY CTRL-C:',I4,' LEVELS ARE NOT PROVED'))t");
const Layout kEnd(R"t((' '))t");

// A table of one screen's width at most, and one that a person reads.
constexpr int kMostLevels = 100;
// Resources count from 1, so 0 is free to mean all of them.
constexpr int kAllResources = 0;

// The order of the tests matters: a level that failed a limit check or got no first solution is
// reported as that, whatever its later fields hold, and the method's own wording comes last.
std::string Status(const ScenarioResult& r, const ScenarioOutcome& out, ScenarioMethod method) {
  if (r.check == LimitCheck::kFixedOverLimit) return "FIXED CHOICES EXCEED A LIMIT (4.1)";
  if (r.check == LimitCheck::kLowestOverLimit) return "LOWEST ALTERNATIVES EXCEED A LIMIT (4.2)";
  if (!r.firstSolution) return "NO FEASIBLE FIRST SOLUTION (4.4)";
  if (!r.finite) return "FIGURES THAT ARE NOT NUMBERS";
  if (!r.made) return "NOT SOLVED: STOPPED BY CTRL-C";
  // The text grows by parts. A stopped enumeration with 120 fitting combinations gets the cause,
  // then ", BEST OF 120 CHECKED", then the bound if there is one. The gap follows only when a
  // solution was found, as it is measured from that solution.
  if (out.end == SolveEnd::kStoppedByTime || out.end == SolveEnd::kStoppedByInterrupt) {
    std::string text = std::string("STOPPED (") + StopCause(out.end) + ")";
    if (method == ScenarioMethod::kEnumeration)
      text += ", BEST OF " + std::to_string(r.fitting) + " CHECKED";
    if (!out.solved) text += ", NONE FOUND";
    if (out.haveBound) {
      text += ": BOUND " + Figure(out.bound);
      if (out.solved) text += ", GAP " + Percent(out.gapPercent);
    }
    return text;
  }
  switch (method) {
    case ScenarioMethod::kHeuristic:
      return out.haveBound ? "HEURISTIC, LP GAP " + Percent(out.gapPercent) : "HEURISTIC";
    case ScenarioMethod::kEnumeration:
      if (!r.fits) return "PROVED: NO COMBINATION FITS";
      return "PROVED, " + std::to_string(r.fitting) + " COMBINATIONS FIT";
    case ScenarioMethod::kExact:
      return r.fits ? "PROVED" : "PROVED: NO SELECTION FITS";
  }
  return "";
}

// The total limit in the table's column: the binary32 sum, or where that
// does not fit the column (or is beyond binary32) the sum in exponent form.
std::string TotalField(const BudgetSweepLevel& level) {
  constexpr std::size_t kWidth = 14;
  // Two decimals leave room for eleven digits before the point in 14 characters. A longer text, or
  // a sum that overflowed to infinity, takes the exponent form below, such as 1.234500E+12, so the
  // column keeps its width.
  if (std::isfinite(level.totalLimit)) {
    const std::string text = FormatFloat(level.totalLimit, kWidth, 2, Overflow::kWiden);
    if (text.size() <= kWidth) return text;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%14.6E", level.totalLimitWide);
  return text;
}

std::string ResourceText(const ProblemDefinition& d, int r) {
  if (r == kAllResources) return "ALL RESOURCES";
  const Text12& name = d.resourceName(r);
  // The name is put together from two whole words and the first two characters of the third; the
  // blanks that pad it are then taken off the end.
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
  // Token 1 is the command itself, token 2 the resource, tokens 3 to 5 the levels, and the options
  // start at token 6.
  const TokenList& t = s.tokens;
  if (t.tokenCount < 2)
    return ReportError(s, 0, 4,
                       "SWEE takes a resource (its command word or ALL), then the levels from, to "
                       "and step"),
           false;
  if (t.IsNumber(2))
    return ReportError(s, 0, 3,
                       NthValue(s, 2, 2) +
                           ", is a number; SWEE takes a resource first: its command word or ALL"),
           false;
  const Word word = t.WordAt(2);
  // ALL is tested before the resources' command words, so it means every resource even if one of
  // them bears that word.
  if (word == Word("ALL")) {
    q->resource = kAllResources;
  } else {
    q->resource = FindWord(word, 1, kResourceCommands, s.commandFirstWord);
    if (q->resource == 0)
      return ReportError(s, 1, 7,
                         TypedToken(s, 2) + " is not a resource's command word (" +
                             std::string(s.commandFirstWord[0].trimmed()) + ", " +
                             std::string(s.commandFirstWord[1].trimmed()) + ") nor ALL"),
             false;
  }
  if (t.tokenCount < 5)
    return ReportError(
               s, 0, 4,
               "SWEE takes three levels after the resource: from, to and step; the line has " +
                   std::to_string(t.tokenCount - 2)),
           false;
  for (int k = 3; k <= 5; ++k)
    if (!t.IsNumber(k))
      return ReportError(s, 0, 2,
                         NthValue(s, k, 2) +
                             ", is not a number; SWEE takes the levels from, to and step after the "
                             "resource"),
             false;
  const float from = t.Number(3), to = t.Number(4), step = t.Number(5);
  // The comparisons are negated so that a NaN, which compares false with everything, is refused
  // too. Equal from and to pass and give a single level.
  if (!(from > 0.0f) || !(to >= from) || !(step > 0.0f) || !std::isfinite(to))
    return ReportError(s, 1, 5,
                       "the levels from " + TypedToken(s, 3) + " to " + TypedToken(s, 4) + " by " +
                           TypedToken(s, 5) + " must start above 0, rise and step by more than 0"),
           false;
  for (int k = 0;; ++k) {
    // Each level is worked out from k instead of by adding the step to the last one, so rounding
    // errors do not build up. 50 150 10 gives k = 0 to 10, eleven levels, and k = 11 makes 160,
    // which ends the loop.
    const float level = from + static_cast<float>(k) * step;
    if (!(level <= to)) break;
    // Reached only when one more level than allowed still lies within the range: 1 to 100 by 1
    // passes with 100 levels, while 1 to 101 is refused at k = 100.
    if (k == kMostLevels)
      return ReportError(s, 1, 5,
                         "the levels from " + TypedToken(s, 3) + " to " + TypedToken(s, 4) +
                             " by " + TypedToken(s, 5) + " are more than " +
                             std::to_string(kMostLevels)),
             false;
    q->levels.push_back(level);
  }
  return ReadScenarioOptions(s, 6, &q->settings);
}

}  // namespace

void SweepBudget(Session& s) {
  SweepRequest q;
  if (!ReadRequest(s, &q)) return;
  if (!ResolveScenarioMethod(s, &q.settings)) return;
  const ProblemDefinition& d = s.problem.definition;
  // A command word can be known and still name a resource this problem does not use. ALL is 0 and
  // passes.
  if (q.resource > d.resourceCount)
    return ReportError(s, 1, 6,
                       "resource " + std::to_string(q.resource) + " (" +
                           ResourceText(d, q.resource) + ") has no limits in this problem");

  ScenarioTables t;
  BuildScenarioTables(s, &t);
  // Every level starts from a full copy of the limits, so the resources that are not swept keep
  // their own values.
  std::vector<BudgetLimits> limits(q.levels.size(), t.limits);
  std::vector<float> totals(q.levels.size(), 0.0f);
  std::vector<double> wideTotals(q.levels.size(), 0.0);
  for (std::size_t l = 0; l < q.levels.size(); ++l) {
    for (int r = 1; r <= t.resources; ++r) {
      if (q.resource != kAllResources && q.resource != r) continue;
      for (int k = 1; k <= t.periods; ++k) {
        // Limits lie resource by resource: with 3 periods, resource 2 in period 1 is at (2 - 1) *
        // 3 + 1 = 4.
        const int i = (r - 1) * t.periods + k;
        limits[l][i] = ScaledLimit(t.limits[i], q.levels[l]);
        totals[l] = totals[l] + limits[l][i];
        // The same sum in double stands by for when the binary32 total overflows. A limit of 200
        // at level 60 adds 200 * 60 / 100 = 120.
        wideTotals[l] += static_cast<double>(t.limits[i]) * q.levels[l] / 100.0;
      }
    }
  }
  ScenarioOptions options;
  options.method = MethodFor(q.settings.methodState, *t.tables);
  options.timeLimitSeconds = q.settings.timeLimitSeconds;
  options.threads = ScenarioThreads(s, q.settings);
  options.lpBound = true;
  Env& env = s.channels.env();
  options.stop = &env.signals().stop();
  options.clock = &env.Clock();
  const std::vector<ScenarioResult> results = SolveScenarios(t, limits, options);
  // Both signals must be read before ClearInterrupt below, or the sweep could no longer tell that
  // Ctrl-C stopped it.
  const bool interrupted = env.signals().InterruptPending() || env.signals().TerminationPending() != 0;
  // An interrupt has done its work once the searches stopped on it; a
  // signal that ends the run stays for the command loop.
  env.signals().ClearInterrupt();

  BudgetSweep sweep;
  sweep.resource = ResourceText(d, q.resource);
  sweep.method = options.method == ScenarioMethod::kHeuristic ? "VELK" : "TOTE";
  // The heuristic is recorded with a limit of 0, which keeps the line about the time limit out of
  // its table.
  sweep.timeLimitSeconds = options.method == ScenarioMethod::kHeuristic ? 0.0 : options.timeLimitSeconds;
  sweep.ofLastSolution = t.ofLastSolution;
  // Points into results, which is not changed while the loop runs, so the pointer stays valid from
  // one level to the next.
  const ScenarioResult* before = nullptr;
  int stoppedByTime = 0, unproved = 0;
  for (std::size_t l = 0; l < results.size(); ++l) {
    const ScenarioResult& r = results[l];
    const ScenarioOutcome out = OutcomeOf(r, options.method);
    BudgetSweepLevel level;
    level.level = q.levels[l];
    level.totalLimit = totals[l];
    level.totalLimitWide = std::isfinite(totals[l]) ? static_cast<double>(totals[l]) : wideTotals[l];
    level.solved = out.solved;
    level.networkNpv = out.networkNpv;
    level.status = Status(r, out, options.method);
    level.end = out.end;
    level.haveBound = out.haveBound;
    level.bound = out.bound;
    level.gapPercent = out.gapPercent;
    // Changes are counted only against the level directly before, and only if both were solved. If
    // 50 and 70 are solved but 60 is not, 70 gets no count and is printed like a first row.
    if (level.solved && before != nullptr) {
      level.changed = 0;
      for (std::size_t p = 0; p < r.choice.size(); ++p)
        if (r.choice[p] != before->choice[p]) ++level.changed;
    }
    before = level.solved ? &r : nullptr;
    if (level.end == SolveEnd::kStoppedByTime) ++stoppedByTime;
    if (level.stopped()) ++unproved;
    sweep.levels.push_back(level);
  }
  // An interrupt that left no level stopped changed nothing in the table, so it is not mentioned.
  sweep.interrupted = interrupted && unproved > 0;

  const int ch = s.reportChannel;
  // Paging counts from the heading on. Each CountLines below must match the lines its layout
  // prints, blank ones included: the heading makes five, so a changed layout needs its count
  // changed too.
  s.lineCount = 0;
  Write(s, ch, kHeading,
        {sweep.resource, Word(sweep.method), static_cast<std::int32_t>(sweep.levels.size())});
  CountLines(s, 5);
  for (const BudgetSweepLevel& level : sweep.levels) {
    const std::string total = TotalField(level);
    if (!level.solved) {
      Write(s, ch, kUnsolvedRow, {level.level, total, level.status});
    } else if (level.changed < 0) {
      Write(s, ch, kFirstRow, {level.level, total, level.networkNpv, level.status});
    } else {
      Write(s, ch, kRow, {level.level, total, level.networkNpv, level.changed, level.status});
    }
    CountLines(s, 1);
  }
  if (sweep.timeLimitSeconds > 0.0) {
    Write(s, ch, kTimeLimit, {Seconds(sweep.timeLimitSeconds)});
    CountLines(s, 2);
  }
  // At most one closing note is printed, and the interrupt comes first; its count takes in all the
  // stopped levels, including those that ran out of time.
  if (sweep.interrupted) {
    Write(s, ch, kStoppedByInterrupt, {static_cast<std::int32_t>(unproved)});
    CountLines(s, 2);
  } else if (stoppedByTime > 0) {
    Write(s, ch, kStoppedByTime, {static_cast<std::int32_t>(stoppedByTime)});
    CountLines(s, 3);
  }
  Write(s, ch, kEnd);
  // The move comes last because the rows above are printed from sweep. The earlier returns on an
  // error leave the session's previous sweep in place.
  s.lastSweep = std::move(sweep);
}

}  // namespace qor
