/*
 * Reads the words after a listing command and calls the steps its caller supplies, so that
 * different listings can share one grammar. A project name selects a project and the word after it
 * says what to list of it; the session's listing mode and project carry that choice from one word
 * to the next. Without arguments the summary is written.
 */
#include "report/listing_common.h"

#include <string>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/token_phrases.h"
#include "problem/entered_names.h"
#include "problem/problem_phrases.h"
#include "problem/project_store.h"

namespace qor {

std::string NotAlternativeText(const Session& s, int p, int i) {
  return TypedToken(s, i) + " is not an alternative of project " +
         std::string(s.problem.directory.projectName(p).trimmed()) +
         " (its alternatives: " + AlternativeNamesText(s.problem, p) + ")";
}

void WalkListingOptions(Session& s, const ListingSteps& steps) {
  if (s.tokens.NoArgument()) return steps.summary(s);
  const int last = LastOption(s);
  for (int i = FirstOption(s); i <= last; ++i) {
    if (s.tokens.IsNumber(i)) {
      return ReportError(s, 0, 3,
                         NthValue(s, i) + ", is a number; " + steps.command +
                             " takes project names, alternative names and " + steps.options);
    }
    const Word word = s.tokens.WordAt(i);
    // Tested before ready and before the mode, so a summary does not depend on ready and also
    // cancels a selected project.
    if (word == kListSummary) {
      steps.summary(s);
      s.listingMode = ListingMode::kExpectProject;
      continue;
    }
    if (!steps.ready(s)) return;
    if (s.listingMode == ListingMode::kExpectAlternative) {
      const int p = s.listingProject;
      // The mode is reset first, so one word is taken per project name: in P1 A1 A2, A2 is looked
      // up as a project.
      s.listingMode = ListingMode::kExpectProject;
      steps.projectOption(s, p, word, i);
      continue;
    }
    if (word == kListAll) {
      for (int p = 1; p <= ListedProjects(s); ++p) {
        if (ListedAlternatives(s, p) > 0) steps.wholeProject(s, p);
      }
      continue;
    }
    const int p = FindListedProject(s, word);
    if (p == 0 || ListedAlternatives(s, p) == 0) {
      std::string what = p == 0 ? TypedToken(s, i) + " is no project's name"
                                : "project " +
                                      std::string(s.problem.directory.projectName(p).trimmed()) +
                                      " has no alternatives to list";
      if (i < last) what += "; the word after it, " + TypedToken(s, i + 1) + ", is passed over";
      ReportError(s, 2, p == 0 ? 1 : 3, what);
      // With an unknown name at i = 2, this and the loop's own step move on to 4, so word 3 is
      // skipped whatever it is.
      ++i;  // the alternative name that would have followed
      continue;
    }
    WarnOfCutProjectName(s, p, i);
    LoadProject(s, p);
    s.listingProject = p;
    s.listingMode = ListingMode::kExpectAlternative;
    if (i == last) {
      Warn(s, "the line ends with the project name " + TypedToken(s, i) +
                  ", which selects the project and lists nothing: name one of its alternatives, "
                  "or ALL, after it");
    }
  }
}

}  // namespace qor
