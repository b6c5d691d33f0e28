#include "problem/project_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/delay_alternatives.h"
#include "problem/entered_names.h"
#include "problem/integer_part.h"
#include "problem/problem_data.h"
#include "problem/problem_phrases.h"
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

std::string ProjectText(const Session& s, int p) {
  return "project " + std::string(s.problem.directory.projectName(p).trimmed());
}

// What the data-entry commands say when no project is being entered.
std::string NoProjectText() {
  return "no project is being entered: give PROJ first (any command other than ALTE, ANNU VALU "
         "and PENA TABL ends a project's entry)";
}

// PROJ reports its type errors as the input being ignored, yet the project
// stays selected (made, when new) and takes the lines that follow.
void WarnProjectSelected(Session& s, int p, bool made, int nameToken) {
  std::string what = "the line is not ignored: " + ProjectText(s, p) +
                     (made ? " is made, without a type," : " is selected,") +
                     " and the lines that follow enter its data";
  if (!made) {
    what += s.problem.directory.projectType(p) == kTypeNone
                ? "; it still has no type"
                : "; its type stays " + ProjectTypeText(s.problem, p);
  }
  // "N7-12": a "-" ends the name, and what follows it is the next value.
  const Token& name = s.tokens.token(nameToken);
  const int after = name.column + name.length;  // the column after the name
  if (name.column >= 1 && name.length > 0 && after <= kCommandColumns &&
      s.line.lineBuffer[after - 1] == '-' &&
      nameToken < s.tokens.tokenCount) {
    int end = after;
    while (end <= kCommandColumns && s.line.lineBuffer[end - 1] != ' ') ++end;
    what += " (" + Quoted(s.line.Columns(name.column, end - 1)) + " is read as the name " +
            TypedToken(s, nameToken) + " followed by " + TypedToken(s, nameToken + 1) +
            ": a \"-\" separates values)";
  }
  Warn(s, what);
}

// A project that becomes ongoing keeps only alternative 1, as its base plan.
void WarnAlternativesDropped(Session& s, int p) {
  const ProjectDirectory& d = s.problem.directory;
  const int n = std::clamp<int>(d.alternativeCount(p), 0, kMaxAlternatives);
  if (n == 0 || (n == 1 && d.alternativeName(p, 1) == kBaseName)) return;
  std::string what = ProjectText(s, p) + " becomes ongoing: alternative 1, " +
                     std::string(d.alternativeName(p, 1).trimmed()) +
                     ", becomes its base plan NOW with its data";
  if (n > 1) {
    std::string dropped;
    for (int a = 2; a <= n; ++a) {
      if (a > 2) dropped += a == n ? " and " : ", ";
      dropped += std::string(d.alternativeName(p, a).trimmed());
    }
    what += ", and " + dropped + (n == 2 ? " is" : " are") + " dropped";
  }
  Warn(s, what);
}

void SelectProject(Session& s) {
  const TokenList& t = s.tokens;
  ProblemData& pd = s.problem;
  ProjectDirectory& d = pd.directory;
  if (t.NoArgument()) {
    return ReportError(s, 0, 4,
                       "PROJ takes a project name and its type: " + ProjectTypeWordsText());
  }
  const int nameToken = t.firstArgument;
  if (t.IsNumber(nameToken)) {
    return ReportError(s, 0, 3,
                       NthValue(s, nameToken) +
                           ", is a number; PROJ takes a project name, which begins with a letter");
  }
  const Word name = t.WordAt(nameToken);

  if (pd.entry.workspaceDirty == 1) SaveProject(s);
  int j = FindProject(s, name);
  const bool made = j == 0;
  if (j > 0) {
    WarnOfCutProjectName(s, j, nameToken);
    LoadProject(s, j);
  } else {
    if (d.projectCount >= kMaxProjects) {
      pd.entry.currentProject = 0;
      return ReportError(s, 3, 7,
                         TypedToken(s, nameToken) + " would be project " +
                             std::to_string(kMaxProjects + 1) + "; there can be " +
                             std::to_string(kMaxProjects) + ", and no project is selected");
    }
    j = ++d.projectCount;
    d.ClearEntry(j);
    d.projectName(j) = name;
    RecordProjectName(s, j, nameToken);
    pd.workspace.Clear();
    pd.workspace.npvOption = pd.entry.allProjectsNpvOption == 1 ? 1 : 0;
    pd.entry.workspaceProject = j;
  }
  pd.entry.workspaceDirty = 1;
  pd.entry.currentProject = j;
  pd.entry.currentAlternative = 0;

  const int typeToken = nameToken + 1;
  if (typeToken > t.tokenCount) {
    if (d.projectType(j) == kTypeNone) {
      ReportError(s, 3, 1,
                  "no type is given, and " + ProjectText(s, j) + " has none yet; the types are " +
                      ProjectTypeWordsText("and"));
      WarnProjectSelected(s, j, made, nameToken);
    }
    return;
  }
  if (t.IsNumber(typeToken)) {
    ReportError(s, 0, 3,
                NthValue(s, typeToken) +
                    ", is a number; PROJ takes a type after the name: " + ProjectTypeWordsText());
    return WarnProjectSelected(s, j, made, nameToken);
  }
  const std::int32_t type =
      FindWord(t.WordAt(typeToken), 1, static_cast<int>(kProjectTypeWords.size()),
               kProjectTypeWords);
  if (type == 0) {
    // The project is left without type.
    ReportError(s, 3, 1,
                TypedToken(s, typeToken) + " is not a project type; the types are " +
                    ProjectTypeWordsText("and") + ", and " + ProjectText(s, j) +
                    " is left without one");
  }
  if (type == kTypeOngoing && d.projectType(j) != kTypeOngoing) {
    // Alternative 1 becomes the base plan and keeps its data; the others go.
    WarnAlternativesDropped(s, j);
    pd.workspace.penaltyTable.Fill(0.0f);
    d.alternativeName(j, 1) = kBaseName;
    ForgetAlternativeName(s, j, 1);
    d.alternativeCount(j) = 1;
    pd.entry.currentAlternative = 1;
  }
  d.projectType(j) = type;
  if (type == 0) return WarnProjectSelected(s, j, made, nameToken);
  WarnUnread(s, typeToken + 1, "PROJ takes a project name and its type");
}

void SelectAlternative(Session& s) {
  const TokenList& t = s.tokens;
  ProblemData& pd = s.problem;
  ProjectDirectory& d = pd.directory;
  const int p = pd.entry.currentProject;
  if (p == 0) return ReportError(s, 3, 2, NoProjectText());
  if (t.NoArgument()) return ReportError(s, 0, 4, "ALTE takes an alternative name");
  const int nameToken = t.firstArgument;
  if (t.IsNumber(nameToken)) {
    std::string what = NthValue(s, nameToken) +
                       ", is a number; ALTE takes an alternative name, which begins with a letter";
    // A line of numbers continues the command before it, here ALTE.
    if (nameToken == 1)
      what += " (a line of numbers after ALTE continues ALTE: give ANNU VALU first)";
    return ReportError(s, 0, 3, what);
  }
  const Word name = t.WordAt(nameToken);
  const std::string unread = "ALTE takes one alternative name";

  const int found = FindAlternative(s, name, p);
  pd.entry.currentAlternative = found;
  if (found > 0) {
    WarnOfCutAlternativeName(s, p, found, nameToken);
    return WarnUnread(s, nameToken + 1, unread);
  }
  if (pd.entry.npvEntered == 0) {
    return ReportError(s, 3, 11,
                       "the alternative made last under the NPV option has no NPV line yet, so " +
                           TypedToken(s, nameToken) +
                           " is not made; enter that NPV as the only number on a line");
  }

  // The first ALTE of an ongoing project names its base plan, as long as
  // that is still the unnamed "NOW "; every other new name adds one.
  int n = d.alternativeCount(p);
  const bool namesBase =
      d.projectType(p) == kTypeOngoing && n == 1 && d.alternativeName(p, 1) == kBaseName;
  if (!namesBase) {
    ++n;
    if (n > kMaxAlternatives) {
      pd.entry.currentAlternative = 0;
      return ReportError(s, 3, 8,
                         TypedToken(s, nameToken) + " would be alternative " + std::to_string(n) +
                             " of " + ProjectText(s, p) + "; a project holds " +
                             std::to_string(kMaxAlternatives));
    }
    d.alternativeCount(p) = n;
  }
  d.alternativeName(p, n) = name;
  RecordAlternativeName(s, p, n, nameToken);
  pd.entry.currentAlternative = n;
  ResetAlternative(pd.workspace, n);
  // The NPV line of the new alternative is now due. Only an alternative that
  // was made owes one, so a refused ALTE does not block the next.
  if (pd.workspace.npvOption == 1) pd.entry.npvEntered = 0;
  WarnUnread(s, nameToken + 1, unread);
}

void AnnualValues(Session& s) {
  const DataEntryState& e = s.problem.entry;
  if (e.currentProject == 0) return ReportError(s, 3, 2, NoProjectText());
  if (e.currentAlternative == 0) {
    return ReportError(s, 3, 4,
                       "no alternative of " + ProjectText(s, e.currentProject) +
                           " is being entered: give ALTE first");
  }
  if (s.tokens.NoArgument()) return;  // the year lines follow
  EnterAnnualValues(s);
}

void PenaltyTable(Session& s) {
  const int p = s.problem.entry.currentProject;
  if (p == 0) return ReportError(s, 3, 2, NoProjectText());
  if (s.problem.directory.projectType(p) != kTypeOngoing) {
    return ReportError(s, 3, 10,
                       ProjectText(s, p) + " has " +
                           (s.problem.directory.projectType(p) == kTypeNone
                                ? std::string("no type")
                                : "the type " + ProjectTypeText(s.problem, p)) +
                           "; only an ongoing project (ONGO) takes a penalty table");
  }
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
  // A line of one number is a year without values, unless it is the NPV
  // line: the only number on a line of its own, under the NPV option.
  if (t.tokenCount == t.firstArgument && t.IsNumber(t.tokenCount)) {
    if (npv) {
      Warn(s, TypedToken(s, t.tokenCount) +
                  " is read as a year without values: an NPV is entered as the only number on a "
                  "line of its own, after ANNU VALU");
    } else if (t.firstArgument == 1) {
      Warn(s, TypedToken(s, t.tokenCount) +
                  " is read as a year without values: the project has no NPV option, so a line "
                  "of one number gives no NPV (NPV switches the option on)");
    }
  }

  // What the columns after the year hold.
  const std::string first = ResourceNameText(pd, 1), second = ResourceNameText(pd, 2);
  const std::string columns =
      npv ? "ANNU VALU takes 2 under the NPV option: " + first + " and " + second
          : "ANNU VALU takes 4: costs, benefits, " + first + " and " + second;
  const int project = pd.entry.currentProject;
  const std::string alternative = "alternative " +
                                  std::string(pd.directory.alternativeName(project, a).trimmed()) +
                                  " of " + ProjectText(s, project);

  int row = 0;
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    const int column = i - t.firstArgument + 1;
    if (!t.IsNumber(i)) {
      return ReportError(s, 0, 2,
                         NthValue(s, i) + ", is not a number; the line takes the year, then " +
                             columns.substr(columns.find(':') + 2));
    }
    const float value = t.Number(i);
    if (column == 1) {
      // A refused year leaves the alternative unchanged, also when the span
      // had room but the rows had not.
      // A year beyond 32 bits is refused like one before year 1.
      std::int32_t y = 0;
      const bool whole = ExactIntegerPart(value, &y);
      if (!whole || y <= 0) {
        return ReportError(s, 3, 3,
                           "the year, " + TypedToken(s, i) +
                               (whole || value < 0.0f ? ", must be 1 or later" : ", is too large"));
      }
      if (std::trunc(value) != value) {
        Warn(s, TypedToken(s, i) + " is read as the year " + std::to_string(y));
      }
      const std::int32_t first = w.firstYear(a), last = w.lastYear(a);
      const auto map = w.yearRow;
      const int year = LocateYear(s, y, a);
      if (year == 0) {
        const std::int64_t from = std::min<std::int64_t>(first, y);
        const std::int64_t to = std::max<std::int64_t>(last, y);
        return ReportError(s, 3, 3,
                           "the year " + std::to_string(y) + " would stretch " + alternative +
                               " to " + std::to_string(to - from + 1) + " years (" +
                               std::to_string(from) + "-" + std::to_string(to) +
                               "); an alternative holds " + std::to_string(kMaxYears));
      }
      row = w.yearRow(a, year);
      if (row == 0) {
        row = w.rowCount(a) + 1;
        if (row > kMaxYears) {
          w.firstYear(a) = first;
          w.lastYear(a) = last;
          w.yearRow = map;
          return ReportError(s, 3, 3,
                             alternative + " has " + std::to_string(kMaxYears) +
                                 " years of data already, the most it holds; " + std::to_string(y) +
                                 " is not one of them");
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
      if (q > kMaxResources) {
        return ReportError(s, 3, 9,
                           "the line has " + std::to_string(t.tokenCount - t.firstArgument) +
                               " values after the year, " + columns + "; the values before " +
                               NthValue(s, i) + ", are stored");
      }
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
  if (n > kMaxAlternatives) {
    Warn(s, ProjectText(s, p) + " has " + std::to_string(kMaxAlternatives) +
                " alternatives, the most a project holds, so it gets no do-nothing alternative " +
                std::string(kDoNothingName.trimmed()));
    return;
  }
  d.alternativeCount(p) = n;
  d.alternativeName(p, n) = kDoNothingName;
  ForgetAlternativeName(s, p, n);
  // No data, zero NPV: nothing left over from an earlier use of the slot.
  ProjectWorkspace& w = s.problem.workspace;
  ResetAlternative(w, n);
  w.alternativePvCost(n) = 0.0f;
  w.alternativePvCapital(n) = 0.0f;
  w.alternativePvRecurrent(n) = 0.0f;
}

}  // namespace qor
