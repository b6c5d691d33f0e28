#include "problem/predetermined_choices.h"

#include "base/errors.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_entry.h"

namespace qor {

void SetPredeterminedChoices(Session& s) {
  const TokenList& t = s.tokens;
  ProjectDirectory& d = s.problem.directory;
  if (d.projectCount == 0) return ReportError(s, 2, 4);
  if (t.NoArgument()) return ReportError(s, 0, 4);

  enum class Expect { kProject, kAlternative, kSkippedAlternative };
  Expect expect = Expect::kProject;
  int project = 0;
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    // The alternative of an unknown project is passed over unexamined.
    if (expect == Expect::kSkippedAlternative) {
      expect = Expect::kProject;
      continue;
    }
    if (t.IsNumber(i)) return ReportError(s, 0, 3);  // earlier pairs stay
    const Word word = t.WordAt(i);
    if (expect == Expect::kProject) {
      project = 0;
      for (int p = 1; p <= d.projectCount && project == 0; ++p) {
        if (d.projectName(p) == word) project = p;
      }
      if (project == 0) {
        ReportError(s, 2, 1);
        expect = Expect::kSkippedAlternative;
      } else {
        expect = Expect::kAlternative;
      }
      continue;
    }
    expect = Expect::kProject;
    if (d.alternativeCount(project) == 0) {
      ReportError(s, 2, 3);
      continue;
    }
    const int a = FindAlternative(s, word, project);
    if (a == 0) {
      ReportError(s, 2, 2);
      continue;
    }
    d.predeterminedChoice(project) = a;
  }
}

}  // namespace qor
