#include "problem/project_entry.h"

#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/session.h"
#include "problem/delay_alternatives.h"
#include "problem/integer_part.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {

namespace {

// Command states of the data-entry commands.
constexpr std::int32_t kProject = 1;
constexpr std::int32_t kAlternative = 2;
constexpr std::int32_t kAnnualValues = 3;
constexpr std::int32_t kPenaltyTable = 4;

const Word kBaseName("NOW");
const Word kDoNothingName("DONT");

// The first project named word, 0 when none.
int FindProject(const Session& s, const Word& word) {
  const ProjectDirectory& d = s.problem.directory;
  for (int p = 1; p <= d.projectCount; ++p) {
    if (d.projectName(p) == word) return p;
  }
  return 0;
}

// Alternative a of the workspace starts over without data.
void ResetAlternative(ProjectWorkspace& w, int a) {
  w.firstYear(a) = 0;
  w.lastYear(a) = 0;
  w.rowCount(a) = 0;
  for (int i = 1; i <= kMaxYears; ++i) w.yearRow(a, i) = 0;
  w.alternativeNpv(a) = 0.0f;
  w.enteredNpv(a) = 0.0f;
}

void SelectProject(Session& s) {
  const TokenList& t = s.tokens;
  ProblemData& pd = s.problem;
  ProjectDirectory& d = pd.directory;
  if (t.NoArgument()) return ReportError(s, 0, 4);
  if (t.IsNumber(t.firstArgument)) return ReportError(s, 0, 3);
  const Word name = t.WordAt(t.firstArgument);

  if (pd.entry.workspaceDirty == 1) SaveProject(s);
  int j = FindProject(s, name);
  if (j > 0) {
    LoadProject(s, j);
  } else {
    if (d.projectCount >= kMaxProjects) {
      pd.entry.currentProject = 0;
      return ReportError(s, 3, 7);
    }
    j = ++d.projectCount;
    d.ClearEntry(j);
    d.projectName(j) = name;
    pd.workspace.Clear();
    pd.workspace.npvOption = pd.entry.allProjectsNpvOption == 1 ? 1 : 0;
    pd.entry.workspaceProject = j;
  }
  pd.entry.workspaceDirty = 1;
  pd.entry.currentProject = j;
  pd.entry.currentAlternative = 0;

  const int typeToken = t.firstArgument + 1;
  if (typeToken > t.tokenCount) {
    if (d.projectType(j) == kTypeNone) ReportError(s, 3, 1);
    return;
  }
  if (t.IsNumber(typeToken)) return ReportError(s, 0, 3);
  const std::int32_t type =
      FindWord(t.WordAt(typeToken), 1, static_cast<int>(kProjectTypeWords.size()),
               kProjectTypeWords);
  if (type == 0) ReportError(s, 3, 1);  // the project is left without type
  if (type == kTypeOngoing && d.projectType(j) != kTypeOngoing) {
    // Alternative 1 becomes the base plan and keeps its data; the others go.
    pd.workspace.penaltyTable.Fill(0.0f);
    d.alternativeName(j, 1) = kBaseName;
    d.alternativeCount(j) = 1;
    pd.entry.currentAlternative = 1;
  }
  d.projectType(j) = type;
}

void SelectAlternative(Session& s) {
  const TokenList& t = s.tokens;
  ProblemData& pd = s.problem;
  ProjectDirectory& d = pd.directory;
  const int p = pd.entry.currentProject;
  if (p == 0) return ReportError(s, 3, 2);
  if (t.NoArgument()) return ReportError(s, 0, 4);
  if (t.IsNumber(t.firstArgument)) return ReportError(s, 0, 3);
  const Word name = t.WordAt(t.firstArgument);

  const int found = FindAlternative(s, name, p);
  pd.entry.currentAlternative = found;
  if (found > 0) return;
  if (pd.entry.npvEntered == 0) return ReportError(s, 3, 11);

  // The first ALTE of an ongoing project names its base plan, as long as
  // that is still the unnamed "NOW "; every other new name adds one.
  int n = d.alternativeCount(p);
  const bool namesBase =
      d.projectType(p) == kTypeOngoing && n == 1 && d.alternativeName(p, 1) == kBaseName;
  if (!namesBase) {
    ++n;
    if (n > kMaxAlternatives) {
      pd.entry.currentAlternative = 0;
      return ReportError(s, 3, 8);
    }
    d.alternativeCount(p) = n;
  }
  d.alternativeName(p, n) = name;
  pd.entry.currentAlternative = n;
  ResetAlternative(pd.workspace, n);
  // The NPV line of the new alternative is now due. Only an alternative that
  // was made owes one, so a refused ALTE does not block the next.
  if (pd.workspace.npvOption == 1) pd.entry.npvEntered = 0;
}

void AnnualValues(Session& s) {
  const DataEntryState& e = s.problem.entry;
  if (e.currentProject == 0) return ReportError(s, 3, 2);
  if (e.currentAlternative == 0) return ReportError(s, 3, 4);
  if (s.tokens.NoArgument()) return;  // the year lines follow
  EnterAnnualValues(s);
}

void PenaltyTable(Session& s) {
  const int p = s.problem.entry.currentProject;
  if (p == 0) return ReportError(s, 3, 2);
  if (s.problem.directory.projectType(p) != kTypeOngoing) return ReportError(s, 3, 10);
  if (s.tokens.NoArgument()) return;
  EnterPenaltyRow(s);
}

}  // namespace

void EnterProjectData(Session& s) {
  switch (s.command.commandState) {
    case kProject: return SelectProject(s);
    case kAlternative: return SelectAlternative(s);
    case kAnnualValues: return AnnualValues(s);
    case kPenaltyTable: return PenaltyTable(s);
    default: return;
  }
}

void EnterAnnualValues(Session& s) {
  const TokenList& t = s.tokens;
  ProblemData& pd = s.problem;
  ProjectWorkspace& w = pd.workspace;
  const int a = pd.entry.currentAlternative;
  if (a < 1 || a > kMaxAlternatives) return;
  const bool npv = w.npvOption == 1;

  if (npv && t.tokenCount == 1 && t.IsNumber(1)) {
    // Evaluation starts from the entered value; until then it is the NPV.
    w.enteredNpv(a) = t.Number(1);
    w.alternativeNpv(a) = t.Number(1);
    pd.entry.npvEntered = 1;
    return;
  }

  int row = 0;
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    const int column = i - t.firstArgument + 1;
    if (!t.IsNumber(i)) return ReportError(s, 0, 2);
    const float value = t.Number(i);
    if (column == 1) {
      // A refused year leaves the alternative unchanged, also when the span
      // had room but the rows had not.
      // A year beyond 32 bits is refused like one before year 1.
      std::int32_t y = 0;
      if (!ExactIntegerPart(value, &y)) return ReportError(s, 3, 3);
      const std::int32_t first = w.firstYear(a), last = w.lastYear(a);
      const auto map = w.yearRow;
      const int year = LocateYear(s, y, a);
      if (year == 0) return ReportError(s, 3, 3);
      row = w.yearRow(a, year);
      if (row == 0) {
        row = w.rowCount(a) + 1;
        if (row > kMaxYears) {
          w.firstYear(a) = first;
          w.lastYear(a) = last;
          w.yearRow = map;
          return ReportError(s, 3, 3);
        }
        w.rowCount(a) = row;
        w.yearRow(a, year) = row;
      }
      // Re-entering a year replaces it: what the line does not give is 0.
      w.economicCosts(a, row) = 0.0f;
      w.economicBenefits(a, row) = 0.0f;
      for (int q = 1; q <= kMaxResources; ++q) w.annualQuantity(a, q, row) = 0.0f;
    } else if (!npv && column == 2) {
      w.economicCosts(a, row) = value;
    } else if (!npv && column == 3) {
      w.economicBenefits(a, row) = value;
    } else {
      const int q = npv ? column - 1 : column - 3;
      if (q > kMaxResources) return ReportError(s, 3, 9);
      w.annualQuantity(a, q, row) = value;
    }
  }
}

std::int32_t FindAlternative(const Session& s, const Word& word, int p) {
  const ProjectDirectory& d = s.problem.directory;
  if (p < 1 || p > kMaxProjects) return 0;
  const int count = std::clamp<int>(d.alternativeCount(p), 0, kMaxAlternatives);
  for (int a = 1; a <= count; ++a) {
    if (d.alternativeName(p, a) == word) return a;
  }
  return 0;
}

std::int32_t LocateYear(Session& s, std::int32_t year, int a) {
  ProjectWorkspace& w = s.problem.workspace;
  if (year <= 0) return 0;
  if (w.rowCount(a) == 0) {
    // Without rows the map must be empty; a slot reused for a new
    // alternative may still hold an old one.
    for (int i = 1; i <= kMaxYears; ++i) w.yearRow(a, i) = 0;
    w.firstYear(a) = year;
    w.lastYear(a) = year;
    return 1;
  }
  const std::int64_t i = std::int64_t{year} - w.firstYear(a) + 1;
  if (i >= 1) {
    if (i > kMaxYears) return 0;
    if (year > w.lastYear(a)) w.lastYear(a) = year;
    return static_cast<std::int32_t>(i);
  }
  const std::int64_t span = std::int64_t{w.lastYear(a)} - year + 1;
  if (span > kMaxYears) return 0;
  // Move the map up by the years gained in front; the data rows stay put.
  const int n = static_cast<int>(span);
  const int shift = static_cast<int>(std::int64_t{w.firstYear(a)} - year);
  for (int m = n; m >= 1; --m) {
    w.yearRow(a, m) = m - shift >= 1 ? w.yearRow(a, m - shift) : 0;
  }
  w.firstYear(a) = year;
  return 1;
}

void AddDoNothingAlternative(Session& s, int p) {
  ProjectDirectory& d = s.problem.directory;
  if (FindAlternative(s, kDoNothingName, p) > 0) return;
  const int n = d.alternativeCount(p) + 1;
  // A project that already has all 17 alternatives gets no "DONT": the
  // directory has no room, and the alternatives entered are kept.
  if (n > kMaxAlternatives) return;
  d.alternativeCount(p) = n;
  d.alternativeName(p, n) = kDoNothingName;
  // No data, zero NPV: nothing left over from an earlier use of the slot.
  ProjectWorkspace& w = s.problem.workspace;
  ResetAlternative(w, n);
  w.alternativePvCost(n) = 0.0f;
  w.alternativePvCapital(n) = 0.0f;
  w.alternativePvRecurrent(n) = 0.0f;
}

}  // namespace qor
