#include "report/planning_records.h"

#include <cstdlib>
#include <string_view>

#include "base/session.h"

namespace qor {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// "... GAP 1.23%": the figure after GAP.
std::optional<float> GapOf(const std::string& status) {
  const std::size_t at = status.find("GAP ");
  if (at == std::string::npos) return std::nullopt;
  const char* begin = status.c_str() + at + 4;
  char* end = nullptr;
  const float gap = std::strtof(begin, &end);
  if (end == begin || *end != '%') return std::nullopt;
  return gap;
}

// SWEE states each level in words: "PROVED", "PROVED, n COMBINATIONS FIT",
// "BEST, GAP g%", "STOPPED, BEST OF n CHECKED", "HEURISTIC, LP GAP g%", and
// without a programme "PROVED: NO ... FITS", "STOPPED, NONE FOUND" or the
// check that failed.
SweepPoint PointOf(const BudgetSweepLevel& level) {
  SweepPoint p;
  p.level = level.level;
  p.totalLimit = level.totalLimit;
  p.status = level.status;
  if (level.changed >= 0) p.changed = level.changed;
  if (!level.solved) {
    p.provedEmpty = StartsWith(level.status, "PROVED");
    return p;
  }
  p.networkNpv = level.networkNpv;
  if (StartsWith(level.status, "PROVED")) {
    p.standing = LevelStanding::kProved;
    p.gapPercent = 0.0f;
    p.bound = level.networkNpv;
  } else if (StartsWith(level.status, "HEURISTIC")) {
    p.standing = LevelStanding::kHeuristic;
    p.gapPercent = GapOf(level.status);
  } else {
    p.standing = LevelStanding::kStopped;
    p.gapPercent = GapOf(level.status);
  }
  return p;
}

}  // namespace

std::optional<SweepView> SweepOfProgramme(const Session& s) {
  const BudgetSweep& sweep = s.lastSweep;
  if (sweep.empty()) return std::nullopt;
  SweepView view;
  view.resource = sweep.resource;
  view.method = sweep.method;
  for (const BudgetSweepLevel& level : sweep.levels) view.points.push_back(PointOf(level));
  return view;
}

const SolutionExplanation* ExplanationOfProgramme(const Session& s) {
  const SolutionExplanation& e = s.lastExplanation;
  if (e.empty() || e.solutionSerial != s.run.optimisation.serial) return nullptr;
  return &e;
}

}  // namespace qor
