// The data of one budgeting problem: limits, problem definition, project
// directory, data-entry state, the workspace of the one project whose yearly
// detail is in memory, and the solution of the last optimisation.
//
// Everything starts zero (blank for words) except where a default is given.
// Indices are 1-based throughout (see table.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/table.h"
#include "base/word.h"

namespace qor {

inline constexpr int kMaxProjects = 400;
inline constexpr int kMaxAlternatives = 17;
inline constexpr int kMaxYears = 20;
inline constexpr int kMaxPeriods = 12;
// Resources that carry constraints, names and yearly quantities. The command
// RES3 is refused (error 1.6), so resourceCount never exceeds 2.
inline constexpr int kMaxResources = 2;
// Resources that have a name and headings (the third is never in use).
inline constexpr int kNamedResources = 3;
inline constexpr int kQuantityColumns = 5;
inline constexpr int kPenaltyRows = 4;
inline constexpr int kPenaltyColumns = 4;

// Project types.
inline constexpr std::int32_t kTypeNone = 0;
inline constexpr std::int32_t kTypeMaintenance = 1;
inline constexpr std::int32_t kTypeOngoing = 2;
inline constexpr std::int32_t kTypeNew = 3;

// "MAIN" (1), "ONGO" (2), "NEW " (3).
inline constexpr std::array<Word, 3> kProjectTypeWords = {Word("MAIN"), Word("ONGO"),
                                                         Word("NEW")};
// 12-character labels by type code 0..3, for listings.
inline constexpr std::array<const char*, 4> kProjectTypeLabels = {
    "            ", "MAINTENANCE ", "ONGOING     ", "NEW         "};

// Option words of OPTI and, through lastMethodIndex, the method names the
// reports show. A look-up of "VELK" stops at 3; 5 is the automatic heuristic.
inline constexpr std::array<Word, 5> kMethodWordTable = {Word("RECO"), Word("NORE"),
                                                        Word("VELK"), Word("TOTE"),
                                                        Word("VELK")};

// A 12-character text held as three words: resource names (of which reports
// show 10 characters) and heading lines.
using Text12 = std::array<Word, 3>;

struct ProblemDefinition {
  std::int32_t resourceCount = 0;  // never decreases
  std::int32_t periodCount = 0;
  float discountRate = 0.0f;  // percent per year
  Table1<std::int32_t, kMaxPeriods> periodFirstYear;
  Table1<std::int32_t, kMaxPeriods> periodLastYear;
  Table2<float, kMaxResources, kMaxPeriods> resourceLimit;
  Table1<Text12, kNamedResources> resourceName;
  Table2<Text12, kNamedResources, 2> resourceHeading;  // (r, line)
  std::int32_t nextConstraintPeriod = 0;

  ProblemDefinition();
  // Years of the budget horizon: last year of the last period minus first
  // year of the first period, plus 1; 0 without periods (may be <= 0 or
  // above kMaxYears when the stored periods are invalid).
  std::int32_t HorizonYears() const;
};

// A project or alternative name as it was first typed, whole, and where. The
// tables hold only a name's first four characters, so a later name that
// agrees in them selects this entry; the planner is then told which one.
struct EnteredName {
  Word word;          // the name it was cut to; another name in the table makes it stale
  std::string typed;  // empty when the name was not typed (an import, the program's own)
  SourcePosition at;  // the line it was typed on
};

struct ProjectDirectory {
  std::int32_t projectCount = 0;
  Table1<Word, kMaxProjects> projectName;
  Table1<std::int32_t, kMaxProjects> projectType;
  Table1<std::int32_t, kMaxProjects> alternativeCount;
  Table2<Word, kMaxProjects, kMaxAlternatives> alternativeName;  // (p, a)
  Table1<float, kMaxProjects> roadLength;
  Table1<std::int32_t, kMaxProjects> predeterminedChoice;  // 0 = none
  // The names as typed, beside the words above (see entered_names.h).
  Table1<EnteredName, kMaxProjects> projectEntered;
  Table2<EnteredName, kMaxProjects, kMaxAlternatives> alternativeEntered;  // (p, a)

  // Clears entry p as a project created by PROJ starts, typed names included.
  void ClearEntry(int p);
};

// The detailed data of one project, in storage order: the project store
// writes these 3536 cells as one block (see doc/project-store.md).
struct ProjectWorkspace {
  Table1<std::int32_t, kMaxAlternatives> firstYear;
  Table1<std::int32_t, kMaxAlternatives> lastYear;
  Table1<std::int32_t, kMaxAlternatives> rowCount;
  Table2<std::int32_t, kMaxAlternatives, kMaxYears> yearRow;  // (a, relative year)
  Table2<float, kMaxAlternatives, kMaxYears> economicCosts;     // (a, row)
  Table2<float, kMaxAlternatives, kMaxYears> economicBenefits;  // (a, row)
  Table3<float, kMaxAlternatives, kQuantityColumns, kMaxYears> annualQuantity;  // (a, q, row)
  Table2<float, kPenaltyRows, kPenaltyColumns> penaltyTable;
  // The evaluated NPV (see optimise/evaluation.h). Under the NPV option it
  // starts from enteredNpv; without it, from 0.
  Table1<float, kMaxAlternatives> alternativeNpv;
  Table1<float, kMaxAlternatives> alternativePvCost;
  Table1<float, kMaxAlternatives> alternativePvCapital;
  Table1<float, kMaxAlternatives> alternativePvRecurrent;
  std::int32_t npvOption = 0;
  Table3<float, kMaxAlternatives, kMaxResources, kMaxPeriods> alternativeUse;  // (a, r, period)
  // The NPV line of each alternative, as entered. Kept apart from
  // alternativeNpv so that evaluating again never adds to an added value.
  Table1<float, kMaxAlternatives> enteredNpv;
  // The rest of the record's cells, never used; they keep every cell at its
  // place in the record (doc/project-store.md).
  std::array<std::int32_t, 255> unusedCells{};

  void Clear() { *this = ProjectWorkspace(); }
};

inline constexpr std::size_t kWorkspaceCells = 3536;
static_assert(sizeof(ProjectWorkspace) == kWorkspaceCells * 4,
              "the workspace must be exactly its cells, without padding");

struct DataEntryState {
  std::int32_t currentProject = 0;
  std::int32_t currentAlternative = 0;
  std::int32_t workspaceProject = 0;
  std::int32_t workspaceDirty = 0;
  std::int32_t npvEntered = 1;
  std::int32_t allProjectsNpvOption = 0;
};

// How the search of the last optimisation ended, for the reports to state.
// Only the exact search can end without knowing that its programme is the
// best, so only it records an outcome; every other method's run clears it.
enum class SearchOutcome : std::int32_t {
  kNone,              // not an exact search: nothing to state
  kProved,            // no programme within the limits has a higher NPV
  kNoneFits,          // searched to the end: no programme fits every budget
  kStopped,           // stopped (time limit or interrupt) with a programme
  kStoppedNoneFound,  // stopped before any programme that fits was found
};

struct MethodStatus {
  SearchOutcome outcome = SearchOutcome::kNone;
  // kStopped: no programme within the limits has an NPV above bound, and
  // the programme's NPV is at most gapPercent below it, in percent of the
  // programme's NPV (0 when that NPV is 0).
  float bound = 0.0f;
  float gapPercent = 0.0f;
};

struct Solution {
  Table1<std::int32_t, kMaxProjects> selectedAlternative;  // 0 = none
  Table1<float, kMaxProjects> selectedNpv;
  Table1<float, kMaxProjects> selectedPvCapital;
  Table1<float, kMaxProjects> selectedPvRecurrent;
  Table2<float, kMaxResources, kMaxPeriods> periodUse;
  Table2<float, kMaxResources, kMaxYears> yearUse;
  std::int32_t lastMethodIndex = 1;
  MethodStatus status;
  // The predetermined choice that held for the OPTI of this solution (it
  // clears them), 0 for none; SWEE and EXPL hold it while the problem
  // stays as it was.
  Table1<std::int32_t, kMaxProjects> heldChoice;

  Word MethodWord() const { return kMethodWordTable[lastMethodIndex - 1]; }
};

struct ProblemData {
  ProblemDefinition definition;
  ProjectDirectory directory;
  DataEntryState entry;
  ProjectWorkspace workspace;
  Solution solution;
};

}  // namespace qor
