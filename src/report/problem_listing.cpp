/*
 * Prints the problem summary and the resource needs of chosen alternatives on the report channel.
 * ListProblem resets the listing state and hands kProblemSteps to WalkListingOptions, which calls
 * back into the functions here. Requirements are read from the workspace, so a project is loaded
 * before its alternatives are listed, and an alternative is evaluated before its figures are
 * printed. Table rows are added to the session's line count before the page is checked.
 */
#include "report/problem_listing.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "problem/entered_names.h"
#include "problem/evaluation.h"
#include "problem/problem_data.h"
#include "problem/problem_definition.h"
#include "problem/problem_phrases.h"
#include "problem/project_entry.h"
#include "problem/project_store.h"
#include "report/listing_common.h"

namespace qor {
namespace {

const Layout kSummaryPrinterPreamble(R"t((/,/,/,/))t");
const Layout kSummaryHeading(
    R"t((' ','PROBLEM DATA : SUMMARY',/,' ',22('-'),/,/,' ',' RESOURCE              CONSTRAINT',/,'    NAME      PERIOD       LEVEL',/,' ----------  ---------  ----------'))t");
// The resource name fills 10 columns (2A4 and A2). The layout for later periods skips them with
// 10X, so years and limits stay in line.
const Layout kLimitFirstPeriod(R"t((1X,2A4,A2,2X,I4,'-',I4,F12.2))t");
const Layout kLimitOtherPeriod(R"t((1X,10X,2X,I4,'-',I4,F12.2))t");
const Layout kNotYetDefined(R"t((' ','TIME PERIODS AND CONSTRAINTS NOT YET DEFINED.'))t");
const Layout kDiscountRate(R"t((/,' ','DISCOUNT RATE =',F6.1,' %'))t");
const Layout kNoProjects(R"t((/,' ','PROJECTS : NONE DEFINED.'))t");
const Layout kStars(R"t((/,' ',80('*'),/))t");
const Layout kProjectHeading(
    R"t((/,' ','         PREDETERMINED',/,' ','PROJECT     CHOICE      ALTERNATIVES DEFINED',/,' ',7('-'),2X,13('-'),2X,50('-')))t");
const Layout kProjectLine(R"t((' ',2X,A4,7X,A4,7X,10(A4,1X)))t");
// The indent of 24 is what kProjectLine uses before its first alternative: 2 + 4 + 7 + 4 + 7. Both
// layouts hold 10 names, so they and kNamesPerLine must change together.
const Layout kMoreAlternatives(R"t((' ',24X,10(A4,1X)))t");

const Layout kRequirementsPrinterPreamble(R"t((/,/,/))t");
const Layout kRequirementsHeading(
    R"t((' ','PROBLEM DATA : ',A4,'-',A4,/,' ',24('-'),/,/,'  RESOURCE               RESOURCES',/,'    NAME       PERIOD     REQUIRED',/,' ----------  ---------  ----------'))t");
const Layout kUseFirstPeriod(R"t((' ',2A4,A2,2X,I4,'-',I4,F12.2))t");
const Layout kUseOtherPeriod(R"t((' ',10X,2X,I4,'-',I4,F12.2))t");
const Layout kNpv(
    R"t((/,' ','NPV      =',F12.2,' AT ',F4.1,'% DISCOUNT',/,' ','NPV/COST =',F12.3,/,/,' ',80('*'),/))t");

// Alternative names per line of the project list.
constexpr int kNamesPerLine = 10;

void Count(Session& s, int lines) { s.lineCount += lines; }

// The checks that every option but SUMM needs, in their order; false (with
// the error reported) when the command must end.
bool ReadyForRequirements(Session& s) {
  // The first check that fails is the only one reported: with neither projects nor resources the
  // user sees error 2.4 alone.
  if (s.problem.directory.projectCount == 0) {
    ReportError(s, 2, 4, "no project is entered yet (PRIN PROB SUMM needs none)");
    return false;
  }
  if (s.problem.definition.resourceCount == 0) {
    // The command word comes from the session because NAME RESO can replace the one a fresh run
    // starts with.
    ReportError(s, 2, 6,
                "no resource has limits yet: give " + std::string(s.commandFirstWord[0].trimmed()) +
                    " first (PRIN PROB SUMM needs none)");
    return false;
  }
  if (s.problem.definition.periodCount == 0) {
    ReportError(s, 2, 5, "no budget period is defined yet: give TIME PERI first");
    return false;
  }
  if (PeriodsInvalid(s) != 0) {
    ReportError(s, 2, 7, PeriodsFaultText(s.problem));
    return false;
  }
  return true;
}

void ListEveryAlternative(Session& s, int p) {
  // Evaluation works on the workspace, so project p must be in it before the loop; one load serves
  // all its alternatives.
  LoadProject(s, p);
  for (int a = 1; a <= ListedAlternatives(s, p); ++a) ListAlternativeRequirements(s, p, a);
}

void ListProjectOption(Session& s, int p, const Word& word, int i) {
  // The option words are tested before the names, so an alternative that is itself called ALL or
  // ALTS cannot be picked alone here.
  if (word == kListAll || word == kListAlternatives) return ListEveryAlternative(s, p);
  const int a = FindAlternative(s, word, p);
  // The upper bound also turns away an index beyond the count cut to the table, not just a name
  // that was not found.
  if (a < 1 || a > ListedAlternatives(s, p))
    return ReportError(s, 2, 2, NotAlternativeText(s, p, i));
  WarnOfCutAlternativeName(s, p, a, i);
  LoadProject(s, p);
  ListAlternativeRequirements(s, p, a);
}

void ListProjects(Session& s) {
  const ProjectDirectory& d = s.problem.directory;
  const int channel = s.reportChannel;
  Write(s, channel, kProjectHeading);
  Count(s, 2);
  for (int p = 1; p <= ListedProjects(s); ++p) {
    const int n = ListedAlternatives(s, p);
    if (n == 0) {
      Write(s, channel, kProjectLine, {d.projectName(p)});
      Count(s, 1);
    } else {
      // A choice that no longer names one of the project's alternatives
      // (they were dropped when it became ongoing) shows as none.
      const int choice = d.predeterminedChoice(p);
      const Word choiceWord = choice >= 1 && choice <= n ? d.alternativeName(p, choice) : Word();
      std::vector<Item> items = {d.projectName(p), choiceWord};
      for (int a = 1; a <= std::min(n, kNamesPerLine); ++a) items.emplace_back(d.alternativeName(p, a));
      Write(s, channel, kProjectLine, items);
      Count(s, 1);
      // With 23 alternatives the first line holds 1 to 10, and this loop writes 11 to 20 and then
      // 21 to 23. With exactly 10 it does not run.
      for (int first = kNamesPerLine + 1; first <= n; first += kNamesPerLine) {
        items.clear();
        for (int a = first; a <= std::min(n, first + kNamesPerLine - 1); ++a) {
          items.emplace_back(d.alternativeName(p, a));
        }
        Write(s, channel, kMoreAlternatives, items);
        Count(s, 1);
      }
    }
    // Checked once per project, after its continuation lines, so that this check does not come
    // between the lines of one project.
    PageCheck(s);
  }
  Write(s, channel, kStars);
  Count(s, 1);
}

// Listed in the member order of ListingSteps: summary, ready, wholeProject, projectOption. The
// four signatures differ, so a swapped pair does not compile.
constexpr ListingSteps kProblemSteps = {"PRIN PROB",           "ALL, ALTS or SUMM",
                                        &ListProblemSummary,   &ReadyForRequirements,
                                        &ListEveryAlternative, &ListProjectOption};

// A row per resource and budget period with value(r, k) in its last field;
// the resource's name shows on the row of its first period only.
template <typename Value>
void ListPerPeriod(Session& s, int channel, const Layout& firstPeriod, const Layout& laterPeriod,
                   Value value) {
  const ProblemDefinition& def = s.problem.definition;
  for (int r = 1; r <= ListedResources(s); ++r) {
    const Text12& name = def.resourceName(r);
    for (int k = 1; k <= ListedPeriods(s); ++k) {
      // Only the first period's row passes the three words of the name; the other layout has no
      // field for them, so the item lists must differ too.
      if (k == 1) {
        Write(s, channel, firstPeriod,
              {name[0], name[1], name[2], def.periodFirstYear(k), def.periodLastYear(k),
               value(r, k)});
      } else {
        Write(s, channel, laterPeriod,
              {def.periodFirstYear(k), def.periodLastYear(k), value(r, k)});
      }
      Count(s, 1);
      PageCheck(s);
    }
  }
}

}  // namespace

void ListProblem(Session& s) {
  BeginListing(s);
  WalkListingOptions(s, kProblemSteps);
}

void ListProblemSummary(Session& s) {
  const ProblemDefinition& def = s.problem.definition;
  const int channel = s.reportChannel;
  // The table needs both periods and resources; if either count is zero, one line takes its place.
  // The discount rate and the projects are listed in both cases.
  if (def.periodCount != 0 && def.resourceCount != 0) {
    if (channel == kPrinterChannel) Write(s, channel, kSummaryPrinterPreamble);
    Write(s, channel, kSummaryHeading);
    Count(s, 4);
    ListPerPeriod(s, channel, kLimitFirstPeriod, kLimitOtherPeriod,
                  [&](int r, int k) { return def.resourceLimit(r, k); });
  } else {
    Write(s, channel, kNotYetDefined);
  }
  Write(s, channel, kDiscountRate, {def.discountRate});
  if (s.problem.directory.projectCount == 0) {
    Write(s, channel, kNoProjects);
    Write(s, channel, kStars);
  } else {
    // ListProjects ends with its own line of stars, which is why only the branch without projects
    // writes one here.
    ListProjects(s);
  }
  PageCheck(s);
}

void ListAlternativeRequirements(Session& s, int p, int a) {
  const ProblemDefinition& def = s.problem.definition;
  const ProjectWorkspace& w = s.problem.workspace;
  const int channel = s.reportChannel;
  // Must come before the rows and the NPV line, which read the use, NPV and cost figures it leaves
  // in the workspace. Here a picks the alternative in the workspace while p only picks the names
  // in the heading, so a p that is not loaded would head another project's figures.
  EvaluateAlternative(s, a);
  if (channel == kPrinterChannel) Write(s, channel, kRequirementsPrinterPreamble);
  Write(s, channel, kRequirementsHeading,
        {s.problem.directory.projectName(p), s.problem.directory.alternativeName(p, a)});
  Count(s, 6);
  ListPerPeriod(s, channel, kUseFirstPeriod, kUseOtherPeriod,
                [&](int r, int k) { return w.alternativeUse(a, r, k); });
  Write(s, channel, kNpv, {w.alternativeNpv(a), def.discountRate, NpvPerCost(s, a)});
  Count(s, 4);
  PageCheck(s);
}

// Reads the figures as the last evaluation left them, so alternative a must be evaluated first. An
// NPV of 50 over costs of 200 gives 0.25, and over costs of -200 gives -0.25.
float NpvPerCost(const Session& s, int a) {
  const ProjectWorkspace& w = s.problem.workspace;
  // Costs of either sign divide; only a zero present value of costs gives 0.
  if (w.alternativePvCost(a) != 0.0f) return w.alternativeNpv(a) / w.alternativePvCost(a);
  return 0.0f;
}

}  // namespace qor
