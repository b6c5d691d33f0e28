/*
 * Carries out OPTI from its options to the reports. The options land in the session's optimiser
 * state, the problem is checked, and the requested method is resolved to one that can run. An
 * error up to that point returns before the solution is touched. After it the old status is
 * dropped, a new record begins, and one of three selections runs and signals failure through
 * optimisationFailed. Only a success writes the reports and releases the predetermined choices.
 */
#include "optimise/optimise_command.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/channels.h"
#include "base/command_line.h"
#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/output.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "optimise/branch_and_bound.h"
#include "optimise/candidates.h"
#include "optimise/enumeration.h"
#include "optimise/heuristic.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"
#include "problem/problem_definition.h"
#include "problem/problem_phrases.h"
#include "report/csv_export.h"
#include "report/solution_report.h"

namespace qor {
namespace {

const Layout kOptimizing(R"t((/,' Optimizing ...',/))t");

// The values of methodState. kAutomatic is only a request, which ResolvedMethodState replaces by
// kEnumeration or kHeuristicAutomatic; 0 stands for no method named, or for a refused one.
constexpr std::int32_t kAutomatic = 1;
constexpr std::int32_t kHeuristicByKeyword = 2;
constexpr std::int32_t kEnumeration = 3;
constexpr std::int32_t kHeuristicAutomatic = 4;
// The most candidates the enumeration holds; beyond, TOTE searches exactly.
constexpr std::int32_t kEnumeratedCandidates = 20;
constexpr Word kTimeLimitWord("TIME");
constexpr Word kThreadLimitWord("CORE");
constexpr float kMostThreads = 256.0f;

// incrementCount to the power n exceeds the heuristic's limit; computed in
// 64 bits and stopped at the limit, so it never wraps.
bool TooManyIncrements(std::int32_t incrementCount, int n) {
  // Ten increments over 6 budgets make 1000000 and pass; 11 make 1771561 and do not.
  constexpr std::int64_t kLimit = 1020000;
  std::int64_t power = 1;
  for (int k = 0; k < n; ++k) {
    power *= incrementCount;
    if (power > kLimit) return true;
  }
  return false;
}

// Reads the options; false when an unknown word ends the command.
bool ReadOptions(Session& s) {
  // Options apply as they are read, so a later one overrides an earlier one of its kind, and those
  // before a faulty word stay set when false is returned.
  OptimiserState& o = s.optimiser;
  const TokenList& t = s.tokens;
  for (int k = t.firstArgument; k >= 1 && k <= t.tokenCount; ++k) {
    if (t.IsNumber(k)) {
      const float value = t.Number(k);
      // Valid when the value without its fraction lies in 1..1000.
      if (value >= 1.0f && value < 1001.0f) {
        // The fraction is cut off, not rounded: 12.7 gives 12 with a warning, and 1000.9 still
        // gives 1000.
        o.incrementCount = static_cast<std::int32_t>(value);
        if (std::trunc(value) != value) {
          Warn(s, TypedToken(s, k) + " is read as " + std::to_string(o.incrementCount) +
                      " increments");
        }
      } else {
        ReportError(s, 1, 4,
                    NthValue(s, k) + ", is not a number of increments from 1 to 1000; 10 are used");
        // A count out of range does not end the command, unlike a faulty TIME or CORE; reading
        // goes on with 10.
        o.incrementCount = 10;
      }
      continue;
    }
    if (t.WordAt(k) == kTimeLimitWord) {
      // "TIME n": the number belongs to the word, not to the increments.
      if (k + 1 > t.tokenCount || !t.IsNumber(k + 1) || !(t.Number(k + 1) > 0.0f)) {
        ReportError(s, 0, 4,
                    "TIME takes a number of seconds above 0" +
                        (k + 1 > t.tokenCount ? std::string(", and none follows it")
                                              : "; not " + TypedToken(s, k + 1)));
        return false;
      }
      o.timeLimitSeconds = t.Number(k + 1);
      ++k;
      continue;
    }
    if (t.WordAt(k) == kThreadLimitWord) {
      // "CORE n": a whole number of threads, 1..256.
      const float n = k + 1 <= t.tokenCount && t.IsNumber(k + 1) ? t.Number(k + 1) : 0.0f;
      // A missing or non-numeric value arrives as 0 and fails the range test. That test comes
      // first so that the cast to int is always in range; 2.5 then fails because it casts to 2.
      if (!(n >= 1.0f && n <= kMostThreads) || static_cast<float>(static_cast<int>(n)) != n) {
        ReportError(s, 0, 4,
                    "CORE takes a whole number of threads from 1 to 256" +
                        (k + 1 > t.tokenCount ? std::string(", and none follows it")
                                              : "; not " + TypedToken(s, k + 1)));
        return false;
      }
      o.threadLimit = static_cast<std::int32_t>(n);
      ++k;
      continue;
    }
    // The case numbers are positions in kMethodWordTable, so the table and this switch must keep
    // the same order.
    switch (FindWord(t.WordAt(k), 1, 5, kMethodWordTable)) {
      case 1: o.recoveryMode = 1; break;
      case 2: o.recoveryMode = 0; break;
      case 3: o.methodState = kHeuristicByKeyword; break;
      case 4: o.methodState = kEnumeration; break;
      default:
        ReportError(s, 0, 4,
                    TypedToken(s, k) +
                        " is not an option of OPTI: RECO, NORE, VELK, TOTE, TIME n, "
                        "CORE n or a number of increments");
        return false;
    }
  }
  return true;
}

// Checks 2.4, 2.5, 2.6, 2.7 and 1.5 in this order; false after an error.
bool ProblemComplete(Session& s) {
  // Stops at the first fault, so one run reports at most one of these errors.
  const ProblemDefinition& d = s.problem.definition;
  if (s.problem.directory.projectCount == 0) {
    return ReportError(s, 2, 4, "there are no projects to choose from"), false;
  }
  if (d.periodCount == 0) {
    return ReportError(s, 2, 5, "no budget period is defined: give TIME PERI first"), false;
  }
  if (d.resourceCount == 0) {
    return ReportError(s, 2, 6,
                       "no resource has limits: give " +
                           std::string(s.commandFirstWord[0].trimmed()) + " first"),
           false;
  }
  if (PeriodsInvalid(s) != 0) return ReportError(s, 2, 7, PeriodsFaultText(s.problem)), false;
  // Keeps the loops within the table of limits even if a count exceeds its maximum.
  const int resources = d.resourceCount < kMaxResources ? d.resourceCount : kMaxResources;
  const int periods = d.periodCount < kMaxPeriods ? d.periodCount : kMaxPeriods;
  // The negated comparison also catches a limit that is not a number, besides zero and negative
  // ones.
  for (int r = 1; r <= resources; ++r)
    for (int t = 1; t <= periods; ++t)
      if (!(d.resourceLimit(r, t) > 0.0f)) {
        return ReportError(s, 1, 5,
                           LimitText(s.problem, r, t) + " is " +
                               AmountShown(d.resourceLimit(r, t)) +
                               "; every limit must be above 0"),
               false;
      }
  return true;
}

// Resolves methodState; false after error 4.3.
bool ResolveMethod(Session& s) {
  // combinationCount is brought up to date only when VELK was not named; that path returns before
  // counting.
  OptimiserState& o = s.optimiser;
  const std::int32_t method =
      ResolvedMethodState(s.problem, o.methodState, o.incrementCount, &o.combinationCount);
  if (method == 0)
    return ReportError(s, 4, 3, HeuristicLimitText(s.problem, o.incrementCount)), false;
  o.methodState = method;
  return true;
}

// Starts the record of this OPTI for the reports: its number, its time and
// the predetermined choices that hold for it (they are cleared once it has
// chosen a programme); sets the explanation of the last solution aside.
void StartRecord(Session& s) {
  // The serial has to be taken out before the record is replaced by a blank one, or the numbering
  // would start over.
  OptimisationRecord& r = s.run.optimisation;
  const std::int32_t serial = r.serial + 1;
  r = OptimisationRecord();
  r.serial = serial;
  r.at = s.channels.env().Now();
  // What EXPL found belongs to the solution this OPTI replaces.
  s.lastExplanation = SolutionExplanation();
  const ProjectDirectory& dir = s.problem.directory;
  for (int p = 1; p <= dir.projectCount; ++p) {
    const std::int32_t fixed = dir.predeterminedChoice(p);
    // A choice beyond the project's alternatives does not count as fixed and stays out of the
    // record.
    if (fixed > 0 && fixed <= dir.alternativeCount(p)) r.fixedProjects.push_back(p);
  }
}

}  // namespace

bool OptimisationProblemComplete(Session& s) { return ProblemComplete(s); }

// Multiplies the numbers of alternatives, passing over projects that have none: 4, 0 and 5 give
// 20. It stops once the product reaches 50000000, so a larger count is only a lower limit.
float CombinationCount(const ProjectDirectory& dir, bool* whole) {
  float count = 1.0f;
  int p = 1;
  for (; p <= dir.projectCount; ++p) {
    if (count >= 50000000.0f) break;
    if (dir.alternativeCount(p) > 0) count = count * static_cast<float>(dir.alternativeCount(p));
  }
  if (whole != nullptr) {
    *whole = true;
    // Continues at the project where the product stopped. Remaining projects with at most one
    // alternative would not change it, so the count is still whole.
    for (; p <= dir.projectCount; ++p)
      if (dir.alternativeCount(p) > 1) *whole = false;
  }
  return count;
}

// Words the refusal that ResolvedMethodState signals with 0. The number of budgets is tested
// first, since fewer increments would not help there.
std::string HeuristicLimitText(const ProblemData& pd, std::int32_t incrementCount) {
  const ProblemDefinition& d = pd.definition;
  const int budgets = d.resourceCount * d.periodCount;
  if (budgets > 6) {
    return "VELK takes at most 6 budgets (resources times periods), and the problem has " +
           std::to_string(d.resourceCount) + " x " + std::to_string(d.periodCount) + " = " +
           std::to_string(budgets);
  }
  return "VELK with " + std::to_string(incrementCount) + " increments over " +
         Counted(budgets, "budget") +
         " makes more than 1020000 combinations of increments; give fewer increments";
}

// Returns 0 only for VELK by keyword beyond its limits; the heuristic chosen automatically is not
// held to them here. Twenty projects of two alternatives make 1048576 combinations and are
// enumerated; 21 make 2097152 and go to the heuristic.
std::int32_t ResolvedMethodState(const ProblemData& pd, std::int32_t methodState,
                                 std::int32_t incrementCount, float* combinationCount) {
  const ProblemDefinition& d = pd.definition;
  if (methodState == kHeuristicByKeyword) {
    const int n = d.resourceCount * d.periodCount;
    if (n > 6 || TooManyIncrements(incrementCount, n)) return 0;
    return methodState;
  }
  const float count = CombinationCount(pd.directory, nullptr);
  *combinationCount = count;
  if (methodState == kAutomatic)
    return 2000000.0f > count ? kEnumeration : kHeuristicAutomatic;
  return methodState;
}

void Optimise(Session& s) {
  OptimiserState& o = s.optimiser;
  Write(s, kDefaultConsole, kOptimizing);
  // 0 and -1 mark options not given, so the defaults below can tell them from a typed choice.
  // incrementCount is not reset here; it becomes 10 only if it is still 0.
  o.methodState = 0;
  o.recoveryMode = -1;
  o.timeLimitSeconds = 0.0f;
  if (!ReadOptions(s)) return;
  if (o.incrementCount == 0) o.incrementCount = 10;
  if (o.recoveryMode == -1) o.recoveryMode = 0;
  if (o.methodState == 0) o.methodState = kAutomatic;
  if (!ProblemComplete(s)) return;
  if (!ResolveMethod(s)) return;

  o.optimisationFailed = 0;
  // From here on the Solution changes; a status of an earlier search would
  // speak of a programme that is no longer there, a sweep or explanation
  // of an earlier solution too.
  s.ProblemChanged();
  s.problem.solution.status = MethodStatus();
  StartRecord(s);
  // Compared after a failure, to tell whether lastError was raised by this run or is left from
  // before.
  const std::int32_t errorsBefore = s.reportedErrorCount;
  PrepareCandidates(s);
  if (o.optimisationFailed == 0) {
    // The exact search stands in for the enumeration when there are too many candidates;
    // methodState stays kEnumeration, so lastMethodIndex is 4 for both.
    if (o.methodState == kEnumeration && o.candidateCount > kEnumeratedCandidates) {
      ExactSelection(s, o.timeLimitSeconds);
    } else if (o.methodState == kEnumeration) {
      EnumerateSelections(s);
    } else {
      HeuristicSelection(s);
    }
  }
  Solution& sol = s.problem.solution;
  sol.lastMethodIndex = o.methodState + 1;
  // Marks the solution as belonging to the problem as it now stands. It must follow
  // ProblemChanged, and it is done for a failed run too.
  s.solutionGeneration = s.problemGeneration;
  if (o.optimisationFailed != 0) {
    s.run.optimisation.failure =
        s.reportedErrorCount > errorsBefore ? s.lastError : "NO PROGRAMME WAS CHOSEN";
    return;
  }

  const Word method = sol.MethodWord();
  WriteSolutionReport(s, method, ReportEnd::kPlain);
  if (s.saveOn) {
    // The report routine writes to the session's current channel, so that is switched for the
    // saved copy and then put back.
    const std::int32_t saved = s.reportChannel;
    s.reportChannel = kSaveChannel;
    WriteSolutionReport(s, method, ReportEnd::kFormFeed);
    s.reportChannel = saved;
  }
  if (s.batchMode != 0) ExportSolutionCsv(s, method, CsvFile::kAskOrBatch, "");
  ProjectDirectory& dir = s.problem.directory;
  // Runs after the reports, and only on success: a failed run keeps its predetermined choices for
  // the next OPTI. The solution remembers each valid one and holds 0 for the rest.
  for (int p = 1; p <= dir.projectCount; ++p) {
    const std::int32_t held = dir.predeterminedChoice(p);
    sol.heldChoice(p) = held >= 1 && held <= dir.alternativeCount(p) ? held : 0;
    dir.predeterminedChoice(p) = 0;
  }
}

}  // namespace qor
