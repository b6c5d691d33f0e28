/*
 * Works out how the last optimisation ended and puts it into words. StatusOfRun() looks first at
 * the recorded failure, then at the method, then at the status the search left in the solution,
 * and fills best, bound and gap only where the outcome gives them a meaning. StatusSentence()
 * chooses its wording from those fields, so the two must change together. OutcomeWords() needs
 * only the outcome.
 */
#include "report/run_status.h"

#include "base/session.h"
#include "problem/problem_data.h"
#include "report/portable_text.h"
#include "report/report_common.h"

namespace qor {

namespace {

// A total enumeration that found no fitting combination leaves every
// candidate without an alternative; a project with alternatives is then
// without a selection.
bool CandidateLeftWithoutChoice(const ProblemData& d) {
  for (int p = 1; p <= ShownProjects(d); ++p) {
    // Projects without alternatives are passed over, because they have no selection in any case
    // and would look like a failed search.
    if (d.directory.alternativeCount(p) > 0 && SelectedAlternative(d, p) == 0) return true;
  }
  return false;
}

}  // namespace

RunStatus StatusOfRun(const Session& s, float networkNpv) {
  const Solution& sol = s.problem.solution;
  const OptimisationRecord& record = s.run.optimisation;
  RunStatus r;
  r.method = std::string(sol.MethodWord().trimmed());
  const bool exhaustive = r.method == "TOTE";
  // Tested first, so that figures in the solution are not reported for a run that ended on an
  // error: best, bound and gapPercent stay unset.
  if (!record.failure.empty()) {
    r.outcome = RunOutcome::kFailed;
    r.methodName = exhaustive ? "total enumeration (an exact search beyond 20 candidates)"
                              : "heuristic method";
    r.failure = record.failure;
    return r;
  }
  // Set for all the cases below; those that end without a programme reset it.
  r.best = networkNpv;
  // A method word other than "TOTE" ends here, with best set but no bound or gap, since the
  // heuristic gives none.
  if (!exhaustive) {
    r.outcome = RunOutcome::kNotProved;
    r.methodName = "heuristic method";
    return r;
  }
  const MethodStatus& status = sol.status;
  // The enumeration leaves no status in the solution, so kNone under TOTE means that it did the
  // work and the run record must tell how it ended.
  r.methodName = status.outcome == SearchOutcome::kNone ? "total enumeration" : "exact search";
  switch (status.outcome) {
    case SearchOutcome::kNone:
      // The stop is tested before the missing choice: while combinations remain unjudged, a
      // candidate without an alternative does not show that none fits.
      if (record.enumerationStopped) {
        r.outcome = RunOutcome::kEnumerationStopped;
      } else if (CandidateLeftWithoutChoice(s.problem)) {
        r.outcome = RunOutcome::kNoneFits;
        r.best.reset();
      } else {
        r.outcome = RunOutcome::kProved;
        // A proved programme is its own bound: with an NPV of 120.5 the bound is 120.5 and the gap
        // 0.
        r.bound = networkNpv;
        r.gapPercent = 0.0f;
      }
      break;
    case SearchOutcome::kProved:
      r.outcome = RunOutcome::kProved;
      r.bound = networkNpv;
      r.gapPercent = 0.0f;
      break;
    case SearchOutcome::kNoneFits:
      r.outcome = RunOutcome::kNoneFits;
      r.best.reset();
      break;
    case SearchOutcome::kStopped:
      r.outcome = RunOutcome::kStopped;
      // A gap of 0 under a bound of 12.5 leaves gapPercent unset, while a gap of 3.2 is kept. A
      // gap of 0 with a bound of 0 is kept too.
      r.bound = status.bound;
      // Of a programme of NPV 0 the gap is no measure: the bound alone is.
      if (!(status.gapPercent == 0.0f && status.bound > 0.0f)) r.gapPercent = status.gapPercent;
      break;
    case SearchOutcome::kStoppedNoneFound:
      r.outcome = RunOutcome::kStoppedNoneFound;
      r.best.reset();
      break;
  }
  return r;
}

std::string OutcomeWords(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kProved: return "proved";
    case RunOutcome::kNoneFits: return "none fits";
    case RunOutcome::kStopped: return "stopped";
    case RunOutcome::kStoppedNoneFound: return "stopped, none found";
    case RunOutcome::kEnumerationStopped: return "enumeration stopped";
    case RunOutcome::kNotProved: return "not proved";
    case RunOutcome::kFailed: return "failed";
  }
  return "";
}

std::string StatusSentence(const RunStatus& r) {
  switch (r.outcome) {
    case RunOutcome::kProved:
      // Compares with the exact text that StatusOfRun() stores; a change to that name must be made
      // here as well, or an enumeration would be described as the exact search.
      if (r.methodName == "total enumeration") {
        return "Proved the best: the total enumeration judged every combination of "
               "alternatives, and no programme within the limits has a higher NPV.";
      }
      return "Proved the best: the exact search went to its end, and no programme within "
             "the limits has a higher NPV.";
    case RunOutcome::kNoneFits:
      return "No programme fits every budget: the search went to its end, so none is chosen.";
    case RunOutcome::kStopped: {
      std::string text = "Stopped before the search was finished (by its time limit or by "
                         "an interrupt), so not proved the best: ";
      // Tests whether the values are set, not whether they are nonzero, so a gap of 0 that was
      // kept still gets this wording.
      if (r.gapPercent && r.bound) {
        return text + "its NPV is at most " + DisplayNumber(*r.gapPercent, 2) +
               " % below the best possible (no programme within the limits has an NPV above " +
               DisplayNumber(*r.bound, 2) + ").";
      }
      // StatusOfRun() sets a bound for each kStopped, so the fallback 0 only matters for a
      // RunStatus filled in some other way.
      return text + "no programme within the limits has an NPV above " +
             DisplayNumber(r.bound.value_or(0.0f), 2) + ".";
    }
    case RunOutcome::kStoppedNoneFound:
      return "Stopped before any programme within the limits was found: none is chosen.";
    case RunOutcome::kEnumerationStopped:
      return "Stopped before the total enumeration had judged every combination: the best "
             "of those judged, not proved the best.";
    case RunOutcome::kNotProved:
      return "Chosen by the heuristic method: a programme within the limits, not proved the "
             "best (OPTI TOTE searches for the best).";
    case RunOutcome::kFailed:
      return "The optimisation failed with error " + Utf8Text(r.failure) +
             ": no programme was chosen.";
  }
  return "";
}

}  // namespace qor
