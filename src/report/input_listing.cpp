/*
 * Prints tables of project data on the report channel, through a set of steps that the shared
 * option walker calls back. The walker picks the project and the word; the steps here decide which
 * tables that word stands for. Years, amounts and penalties come from the session's one workspace,
 * so LoadProject has to run before a data or penalty table is written. Tables add to the session's
 * line count as they go and call PageCheck after counting.
 */
#include "report/input_listing.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "problem/entered_names.h"
#include "problem/problem_data.h"
#include "problem/project_entry.h"
#include "problem/project_store.h"
#include "report/listing_common.h"

namespace qor {
namespace {

const Layout kPrinterPreamble(R"t((/,/,/))t");
const Layout kStars(R"t((/,' ',80('*'),/))t");

const Layout kSummaryHeading(
    R"t((' ','ANNUAL DATA : SUMMARY',/,' ',21('-'),/,/,' ',35X,'FIRST LAST   YEARS',/,' ','PROJECT      TYPE     ALTERNATIVE   YEAR YEAR  OF DATA',/,' ',7('-'),2X,11('-'),2X,11('-'),2X,10('-'),2X,7('-')))t");
const Layout kSummaryProject(R"t((' ',2X,A4,3X,3A4,4X,A4,7X,I4,'-',I4,4X,I2))t");
// The 25 blanks equal the project part of the row above (2 + 4 + 3 + 12 + 4), so further
// alternatives line up under the first.
const Layout kSummaryAlternative(R"t((' ',25X,A4,7X,I4,'-',I4,4X,I2))t");

const Layout kDataHeading(R"t((' ','ANNUAL DATA : ',A4,'-',A4,/,' ',23('-'),/))t");
const Layout kNoData(R"t((' ','NO DATA DEFINED.'))t");
const Layout kDataHeadingLine1(R"t((' ','       ECONOMIC   ECONOMIC',3(2X,3A4)))t");
const Layout kDataHeadingLine2(R"t((' ','YEAR    COSTS     BENEFITS',3(2X,3A4)))t");
const Layout kDataHeadingRule(R"t((' ','----  ---------  ---------',3(2X,3A4)))t");
// Each resource column is 14 wide, matching the 2 blanks and three 4-character words of its
// heading, and the repeat count gives the line three such columns.
const Layout kDataLine(R"t((' ',I4,2(F11.2),3(F14.2)))t");

const Layout kPenaltyHeading(
    R"t((' ','PENALTY TABLE : ',A4,/,' ',20('-'),/,/,' ','DELAY BEGINS      LENGTH OF DELAY ORDERED AT THE TIME',/,' ','    AFTER       ',40('-'),/,' ','PROJECT YEAR     1-YEAR    2-YEARS   3-YEARS   ABANDONED',/,' ',12('-'),4X,3(8('-'),2X),10('-')))t");
const Layout kPenaltyRow(R"t((' ',6X,I1,7X,3(F10.2),F12.2))t");

constexpr Word kRule("----");

void Count(Session& s, int lines) { s.lineCount += lines; }

// The 12-character label of a project type, as the three words of "3A4".
std::string_view TypeLabel(std::int32_t type) {
  // A type outside the label table falls back to entry 0, so a stored value of -1, or one equal to
  // the table's size, cannot index past either end.
  const std::size_t code = type >= 0 && type < static_cast<std::int32_t>(kProjectTypeLabels.size())
                               ? static_cast<std::size_t>(type)
                               : 0;
  return kProjectTypeLabels[code];
}

bool IsOngoing(const Session& s, int p) {
  return s.problem.directory.projectType(p) == kTypeOngoing;
}

void ListEveryAlternative(Session& s, int p) {
  for (int a = 1; a <= ListedAlternatives(s, p); ++a) ListAnnualData(s, p, a);
}

// The base plan and the penalty table it is delayed by.
void ListBaseAndPenalties(Session& s, int p) {
  ListAnnualData(s, p, 1);
  ListPenaltyTable(s, p);
}

// ALL for one project: an ongoing project shows its base plan and penalty
// table, not the delay alternatives generated from them.
void ListProjectForAll(Session& s, int p) {
  if (IsOngoing(s, p)) {
    ListBaseAndPenalties(s, p);
  } else {
    ListEveryAlternative(s, p);
  }
}

// The annual data are listed by resource, so every option but SUMM needs
// resources; false (with the error reported) when the command must end.
bool ReadyForData(Session& s) {
  if (s.problem.definition.resourceCount == 0) {
    ReportError(s, 2, 6,
                "no resource has limits yet: give " + std::string(s.commandFirstWord[0].trimmed()) +
                    " first (PRIN INPU SUMM needs none)");
    // False makes the walker drop the rest of the line, but a SUMM earlier on it has been printed
    // by then.
    return false;
  }
  return true;
}

void ListWholeProject(Session& s, int p) {
  LoadProject(s, p);
  ListProjectForAll(s, p);
}

// Handles the word after a project name. The keywords are compared before alternative names, so an
// alternative spelled like one of them is not reached by its name here. The project is loaded here
// again, so the tables do not rely on what the workspace held before.
void ListProjectOption(Session& s, int p, const Word& word, int i) {
  LoadProject(s, p);
  if (word == kListAll) {
    ListProjectForAll(s, p);
  } else if (word == kListAlternatives) {
    ListEveryAlternative(s, p);
    if (IsOngoing(s, p)) ListPenaltyTable(s, p);
  } else if (word == kListPenaltyTable) {
    ListBaseAndPenalties(s, p);
  } else {
    const int a = FindAlternative(s, word, p);
    // A match beyond the listed count is refused just like no match, which keeps a within the
    // alternatives ListAnnualData may be given.
    if (a < 1 || a > ListedAlternatives(s, p)) {
      ReportError(s, 2, 2, NotAlternativeText(s, p, i));
    } else {
      WarnOfCutAlternativeName(s, p, a, i);
      ListAnnualData(s, p, a);
    }
  }
}

constexpr ListingSteps kInputSteps = {"PRIN INPU",   "ALL, ALTS, PTAB or SUMM", &ListAnnualSummary,
                                      &ReadyForData, &ListWholeProject,         &ListProjectOption};

}  // namespace

void ListInput(Session& s) {
  BeginListing(s);
  if (s.problem.directory.projectCount == 0) {
    return ReportError(s, 2, 4, "no project is entered yet");
  }
  WalkListingOptions(s, kInputSteps);
}

// Writes a row for each listed alternative. It loads every project that has alternatives in turn,
// so the workspace may no longer hold the caller's project afterwards; whatever lists data next
// must load its own.
void ListAnnualSummary(Session& s) {
  const ProjectDirectory& d = s.problem.directory;
  const ProjectWorkspace& w = s.problem.workspace;
  const int channel = s.reportChannel;
  if (d.projectCount == 0) {
    return ReportError(s, 2, 4, "no project is entered yet");
  }
  if (channel == kPrinterChannel) Write(s, channel, kPrinterPreamble);
  Write(s, channel, kSummaryHeading);
  Count(s, 5);
  for (int p = 1; p <= ListedProjects(s); ++p) {
    const std::string_view label = TypeLabel(d.projectType(p));
    const Item name(d.projectName(p));
    const Item label1(label.substr(0, 4)), label2(label.substr(4, 4)), label3(label.substr(8, 4));
    const int n = ListedAlternatives(s, p);
    // Without alternatives there are no years to show, so the row passes only the name and the
    // type label, and the load is skipped.
    if (n == 0) {
      Write(s, channel, kSummaryProject, {name, label1, label2, label3});
      Count(s, 1);
      continue;
    }
    LoadProject(s, p);
    for (int a = 1; a <= n; ++a) {
      if (a == 1) {
        Write(s, channel, kSummaryProject,
              {name, label1, label2, label3, d.alternativeName(p, a), w.firstYear(a),
               w.lastYear(a), w.rowCount(a)});
      } else {
        Write(s, channel, kSummaryAlternative,
              {d.alternativeName(p, a), w.firstYear(a), w.lastYear(a), w.rowCount(a)});
      }
      Count(s, 1);
      PageCheck(s);
    }
  }
  Write(s, channel, kStars);
  Count(s, 1);
  PageCheck(s);
}

void ListAnnualData(Session& s, int p, int a) {
  const ProjectWorkspace& w = s.problem.workspace;
  const ProblemDefinition& def = s.problem.definition;
  const int channel = s.reportChannel;
  const int resources = ListedResources(s);
  if (channel == kPrinterChannel) Write(s, channel, kPrinterPreamble);
  Write(s, channel, kDataHeading,
        {s.problem.directory.projectName(p), s.problem.directory.alternativeName(p, a)});
  Count(s, 1);
  if (w.rowCount(a) == 0) {
    Write(s, channel, kNoData);
    Write(s, channel, kStars);
  } else {
    std::vector<Item> line1, line2, rule;
    for (int r = 1; r <= resources; ++r) {
      for (const Word& word : def.resourceHeading(r, 1)) line1.emplace_back(word);
      for (const Word& word : def.resourceHeading(r, 2)) line2.emplace_back(word);
      for (int k = 0; k < 3; ++k) rule.emplace_back(kRule);
    }
    Write(s, channel, kDataHeadingLine1, line1);
    Write(s, channel, kDataHeadingLine2, line2);
    Write(s, channel, kDataHeadingRule, rule);
    Count(s, 3);
    // The year map holds kMaxYears relative years; a span stored wider than
    // that (or reversed) is listed only as far as the map reaches.
    const std::int64_t span = std::int64_t{w.lastYear(a)} - w.firstYear(a) + 1;
    // Years 10 to 14 give 5 passes; 14 to 10 gives a span of -3, clamped to 0, so only the
    // headings and stars appear. The 64-bit subtraction keeps extreme years from overflowing
    // before the clamp.
    const int years = static_cast<int>(std::clamp<std::int64_t>(span, 0, kMaxYears));
    std::vector<Item> items;
    for (int i = 1; i <= years; ++i) {
      // Rows are positions in the stored data, not years: with first year 10, i = 3 stands for
      // year 12, whose amounts sit in whatever row the map gives. The range test must come before
      // the lookups that use row as an index.
      const std::int32_t row = w.yearRow(a, i);
      if (row < 1 || row > kMaxYears) continue;  // a year without data
      items.clear();
      // (i - 1) first: the first year may be the largest integer.
      items.emplace_back(static_cast<std::int32_t>(w.firstYear(a) + (i - 1)));
      items.emplace_back(w.economicCosts(a, row));
      items.emplace_back(w.economicBenefits(a, row));
      for (int r = 1; r <= resources; ++r) items.emplace_back(w.annualQuantity(a, r, row));
      Write(s, channel, kDataLine, items);
      Count(s, 1);
      PageCheck(s);
    }
    Write(s, channel, kStars);
    Count(s, 1);
  }
  PageCheck(s);
}

// Prints the penalties of the workspace project; p supplies only the name in the heading. Rows are
// project years counted from 1, not calendar years; columns 1 to 3 are delays of that many years
// and column 4 is abandonment.
void ListPenaltyTable(Session& s, int p) {
  const ProjectWorkspace& w = s.problem.workspace;
  const int channel = s.reportChannel;
  if (channel == kPrinterChannel) Write(s, channel, kPrinterPreamble);
  Write(s, channel, kPenaltyHeading, {s.problem.directory.projectName(p)});
  Count(s, 4);
  for (int i = 1; i <= kPenaltyRows; ++i) {
    Write(s, channel, kPenaltyRow,
          {std::int32_t{i}, w.penaltyTable(i, 1), w.penaltyTable(i, 2), w.penaltyTable(i, 3),
           w.penaltyTable(i, 4)});
    Count(s, 1);
    PageCheck(s);
  }
  Write(s, channel, kStars);
  Count(s, 1);
  PageCheck(s);
}

}  // namespace qor
