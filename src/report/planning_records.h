// The budget sweep and the explanation as the reports read them: the one
// place that knows how SWEE and EXPL leave their records in the Session
// (base/budget_sweep.h, base/solution_explanation.h), so the HTML report
// and the tidy tables follow when those records change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct Session;
struct SolutionExplanation;

// How a level of the sweep ended.
enum class LevelStanding {
  kProved,       // its programme is proved the best at that level
  kStopped,      // a programme, found by a search that was stopped
  kHeuristic,    // a programme of the heuristic, not proved the best
  kNoProgramme,  // no programme at this level; status says why
};

struct SweepPoint {
  float level = 0.0f;       // percent of the limits
  float totalLimit = 0.0f;  // the swept limits at this level, summed
  LevelStanding standing = LevelStanding::kNoProgramme;
  float networkNpv = 0.0f;  // kNoProgramme: 0
  // Projects whose alternative differs from the level before; none for
  // the first level and after a level without a programme.
  std::optional<std::int32_t> changed;
  // Gap in percent of the level's NPV, and the bound, where known.
  std::optional<float> gapPercent;
  std::optional<float> bound;
  // Nothing fits at this level, and that is proved (a level without a
  // programme that is not proved may just not have been searched enough).
  bool provedEmpty = false;
  std::string status;  // as SWEE wrote it
};

struct SweepView {
  std::string resource;  // the swept resource's name, or "ALL RESOURCES"
  std::string method;    // "TOTE" or "VELK"
  std::vector<SweepPoint> points;  // in the order of the levels
};

// The sweep that belongs to the programme the reports show; none when
// there is none.
std::optional<SweepView> SweepOfProgramme(const Session& s);

// The explanation of the programme the reports show, made by EXPL after
// the OPTI that chose it (every OPTI and every change of the problem sets
// an explanation aside); nullptr when EXPL has not run for it.
const SolutionExplanation* ExplanationOfProgramme(const Session& s);

}  // namespace qor
