#include "report/listing_common.h"

#include "base/errors.h"
#include "problem/project_store.h"

namespace qor {

void WalkListingOptions(Session& s, const ListingSteps& steps) {
  if (s.tokens.NoArgument()) return steps.summary(s);
  for (int i = FirstOption(s); i <= LastOption(s); ++i) {
    if (s.tokens.IsNumber(i)) return ReportError(s, 0, 3);
    const Word word = s.tokens.WordAt(i);
    if (word == kListSummary) {
      steps.summary(s);
      s.listingMode = ListingMode::kExpectProject;
      continue;
    }
    if (!steps.ready(s)) return;
    if (s.listingMode == ListingMode::kExpectAlternative) {
      const int p = s.listingProject;
      s.listingMode = ListingMode::kExpectProject;
      steps.projectOption(s, p, word);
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
      ReportError(s, 2, p == 0 ? 1 : 3);
      ++i;  // the alternative name that would have followed
      continue;
    }
    LoadProject(s, p);
    s.listingProject = p;
    s.listingMode = ListingMode::kExpectAlternative;
  }
}

}  // namespace qor
