// How the last optimisation ended, as the HTML report says it in words and
// the tidy tables give it in figures: proved the best, stopped with how far
// the programme may lie below the best, chosen by the heuristic (not
// proved), no programme that fits, or failed with its error.
//
// The exact search states its end in the Solution; the total enumeration
// is proved when it judged every combination (the run record says whether
// it was stopped) and no programme fits when it left a candidate without
// an alternative; the heuristic proves nothing; a failure is the error the
// run record kept.
#pragma once

#include <optional>
#include <string>

namespace qor {

struct Session;

enum class RunOutcome {
  kProved,              // no programme within the limits has a higher NPV
  kNoneFits,            // searched to the end: no programme fits every budget
  kStopped,             // stopped with a programme, bound and gap known
  kStoppedNoneFound,    // stopped before any programme that fits was found
  kEnumerationStopped,  // the best of the combinations judged before the stop
  kNotProved,           // the heuristic's programme
  kFailed,              // no programme: the optimisation ended on an error
};

struct RunStatus {
  RunOutcome outcome = RunOutcome::kNotProved;
  std::string method;      // the method word: "TOTE" or "VELK"
  // "exact search", "total enumeration", "heuristic method"; after a
  // failure TOTE's name covers both of its searches.
  std::string methodName;
  // What is known of the programme's NPV: none is known where it is not
  // set. bound: no programme within the limits has a higher NPV; gapPercent:
  // the programme's NPV is at most this far below the bound, in percent of
  // the programme's NPV.
  std::optional<float> best;
  std::optional<float> bound;
  std::optional<float> gapPercent;
  std::string failure;  // kFailed: the error, "(4.2) RESOURCES REQUIRED ..."

  bool HasProgramme() const {
    return outcome != RunOutcome::kNoneFits && outcome != RunOutcome::kStoppedNoneFound &&
           outcome != RunOutcome::kFailed;
  }
};

// REQUIRES: an optimisation has been run. networkNpv is the programme's
// total as the reports show it.
RunStatus StatusOfRun(const Session& s, float networkNpv);

// One word or two for a table: "proved", "stopped", "none fits", "stopped,
// none found", "enumeration stopped", "not proved", "failed".
std::string OutcomeWords(RunOutcome outcome);

// The end of the optimisation in a sentence or two for people, the figures
// as the text report rounds them. UTF-8, not yet escaped for HTML.
std::string StatusSentence(const RunStatus& status);

}  // namespace qor
