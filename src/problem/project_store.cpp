#include "problem/project_store.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "base/session.h"
#include "problem/delay_alternatives.h"
#include "problem/problem_data.h"
#include "problem/project_entry.h"

namespace qor {

namespace {

// A record is the workspace's memory image: 3536 cells of 4 bytes in storage
// order, little-endian, then 56 bytes that are never written.
static_assert(std::is_trivially_copyable_v<ProjectWorkspace>);
static_assert(std::endian::native == std::endian::little,
              "records hold the cells as a little-endian machine holds them");
static_assert(sizeof(ProjectWorkspace) <= kStoreRecordBytes);

std::uint64_t RecordOffset(int p) {
  // Project p uses record 2p - 1; record 2p is left unused.
  return static_cast<std::uint64_t>(2 * p - 2) * kStoreRecordBytes;
}

File* StoreFile(Session& s) {
  File* f = s.channels.GetFile(kProjectStoreChannel);
  if (f == nullptr) {
    throw StoreFault(std::string("PROJECT STORE ") + kProjectStoreName + " IS NOT OPEN");
  }
  return f;
}

// The message names the file and the record: "CANNOT WRITE RECORD 3 OF PRJ.$$$".
[[noreturn]] void Fault(const char* what, int p) {
  throw StoreFault(std::string("CANNOT ") + what + " RECORD " + std::to_string(2 * p - 1) +
                   " OF " + kProjectStoreName);
}

// Adds the alternatives the project's type implies. Idempotent: "DONT" only
// when missing, the delay alternatives rebuilt from scratch.
void CompleteProject(Session& s, int p) {
  const ProjectDirectory& d = s.problem.directory;
  if (s.problem.entry.currentProject == 0 || d.alternativeCount(p) < 1) return;
  const std::int32_t type = d.projectType(p);
  if (type == kTypeOngoing) GenerateDelayAlternatives(s);
  if (type == kTypeNone || type == kTypeNew) AddDoNothingAlternative(s, p);
}

}  // namespace

bool OpenProjectStore(Session& s, std::string* error) {
  return s.channels.Open(kProjectStoreChannel, kProjectStoreName, OpenStatus::kScratch, error);
}

void LoadProject(Session& s, int p) {
  DataEntryState& e = s.problem.entry;
  if (e.workspaceDirty == 1) SaveProject(s);
  if (p < 1 || p > s.problem.directory.projectCount || p == e.workspaceProject) return;
  // Read into a copy, so a failed read leaves the workspace as it was.
  ProjectWorkspace record;
  if (!StoreFile(s)->ReadAt(RecordOffset(p), &record, sizeof record)) Fault("READ", p);
  s.problem.workspace = record;
  e.workspaceProject = p;
}

void SaveProject(Session& s) {
  DataEntryState& e = s.problem.entry;
  const int p = e.workspaceProject;
  if (e.workspaceDirty == 0 || p < 1 || p > s.problem.directory.projectCount) return;
  CompleteProject(s, p);
  e.currentProject = 0;
  e.currentAlternative = 0;
  if (!StoreFile(s)->WriteAt(RecordOffset(p), &s.problem.workspace, sizeof(ProjectWorkspace))) {
    Fault("WRITE", p);
  }
  e.workspaceDirty = 0;
}

void RecordChoice(Session& s, int p, int a) {
  LoadProject(s, p);
  if (p < 1 || p > s.problem.directory.projectCount || a < 1 || a > kMaxAlternatives) return;
  const ProjectWorkspace& w = s.problem.workspace;
  const ProblemDefinition& def = s.problem.definition;
  Solution& sol = s.problem.solution;

  sol.selectedAlternative(p) = a;
  sol.selectedNpv(p) = w.alternativeNpv(a);
  sol.selectedPvCapital(p) = w.alternativePvCapital(a);
  sol.selectedPvRecurrent(p) = w.alternativePvRecurrent(a);

  const int resources = std::clamp<int>(def.resourceCount, 0, kMaxResources);
  const int periods = std::clamp<int>(def.periodCount, 0, kMaxPeriods);
  for (int r = 1; r <= resources; ++r) {
    for (int k = 1; k <= periods; ++k) {
      sol.periodUse(r, k) = sol.periodUse(r, k) + w.alternativeUse(a, r, k);
    }
  }

  if (w.rowCount(a) < 1 || periods < 1) return;
  // The optimiser runs only on valid periods, so the horizon fits yearUse;
  // the clamp keeps an unchecked caller inside the table.
  const int horizon = std::clamp<int>(def.HorizonYears(), 0, kMaxYears);
  for (int t = 1; t <= horizon; ++t) {
    const std::int64_t year = std::int64_t{def.periodFirstYear(1)} + t - 1;
    const std::int64_t i = year - w.firstYear(a) + 1;
    if (i < 1 || i > kMaxYears || year > w.lastYear(a)) continue;
    const std::int32_t row = w.yearRow(a, static_cast<int>(i));
    if (row < 1 || row > kMaxYears) continue;
    for (int r = 1; r <= resources; ++r) {
      sol.yearUse(r, t) = sol.yearUse(r, t) + w.annualQuantity(a, r, row);
    }
  }
}

}  // namespace qor
