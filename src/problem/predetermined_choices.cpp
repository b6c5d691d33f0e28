/*
 * Reads the arguments as pairs of a project name and an alternative name, and stores the
 * alternative's index as the project's predetermined choice. One pass over the tokens switches
 * between expecting a project and expecting its alternative. A name that is not found is reported
 * and the pass goes on with the next pair, while a number where a name is expected ends it.
 * Nothing is rolled back in either case.
 */
#include "problem/predetermined_choices.h"

#include <string>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/entered_names.h"
#include "problem/problem_data.h"
#include "problem/problem_phrases.h"
#include "problem/project_entry.h"

namespace qor {

void SetPredeterminedChoices(Session& s) {
  const TokenList& t = s.tokens;
  ProjectDirectory& d = s.problem.directory;
  if (d.projectCount == 0) {
    return ReportError(s, 2, 4,
                       "PRES ALTE fixes alternatives of projects, and none is entered yet");
  }
  if (t.NoArgument()) {
    return ReportError(s, 0, 4, "PRES ALTE takes pairs of a project name and an alternative name");
  }

  // With the line "A X B Y" and A unknown, A leads to kSkippedAlternative, X is dropped, and B is
  // again looked up as a project; without that state X would be taken for a project name.
  enum class Expect { kProject, kAlternative, kSkippedAlternative };
  Expect expect = Expect::kProject;
  int project = 0;
  // The pair's project as typed, for the diagnostics of its alternative.
  std::string projectTyped;
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    // The alternative of an unknown project is passed over unexamined.
    if (expect == Expect::kSkippedAlternative) {
      expect = Expect::kProject;
      continue;
    }
    if (t.IsNumber(i)) {
      // Earlier pairs stay.
      return ReportError(s, 0, 3,
                         NthValue(s, i) +
                             ", is a number; PRES ALTE takes project and alternative "
                             "names, and the pairs before it are stored");
    }
    const Word word = t.WordAt(i);
    if (expect == Expect::kProject) {
      project = 0;
      // The search stops at the first match, so of equal names the lowest index wins; project
      // stays 0 when there is none.
      for (int p = 1; p <= d.projectCount && project == 0; ++p) {
        if (d.projectName(p) == word) project = p;
      }
      projectTyped = TypedToken(s, i);
      if (project == 0) {
        std::string what = projectTyped + " is no project's name";
        if (i < t.tokenCount)
          what += "; the name after it, " + TypedToken(s, i + 1) + ", is passed over";
        ReportError(s, 2, 1, what);
        expect = Expect::kSkippedAlternative;
      } else {
        WarnOfCutProjectName(s, project, i);
        expect = Expect::kAlternative;
      }
      continue;
    }
    // Reset before the checks below, so that their continue paths also leave the next token to be
    // read as a project.
    expect = Expect::kProject;
    const std::string projectText = "project " + std::string(d.projectName(project).trimmed());
    if (d.alternativeCount(project) == 0) {
      ReportError(s, 2, 3,
                  projectText + " has no alternatives, so " + TypedToken(s, i) + " is not fixed");
      continue;
    }
    const int a = FindAlternative(s, word, project);
    if (a == 0) {
      ReportError(s, 2, 2,
                  TypedToken(s, i) + " is not an alternative of " + projectText +
                      " (its alternatives: " + AlternativeNamesText(s.problem, project) + ")");
      continue;
    }
    WarnOfCutAlternativeName(s, project, a, i);
    // Overwrites an earlier choice, so a project named twice keeps the last valid one.
    d.predeterminedChoice(project) = a;
  }
  // A project named last, without its alternative, changes nothing.
  if (expect == Expect::kAlternative) {
    Warn(s, "the last name, " + projectTyped +
                ", is a project without an alternative after it: no choice is fixed for it");
  }
}

}  // namespace qor
