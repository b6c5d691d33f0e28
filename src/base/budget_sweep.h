// The last budget sweep (SWEE) of the session, kept for the reports that
// draw it after the sweep's own table: the HTML report's curve of the
// network NPV against the budget and the tidy tables' sweep table. Plain
// figures, so that the report layer can read them without the optimiser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct BudgetSweepLevel {
  float level = 0.0f;       // percent of the limits
  float totalLimit = 0.0f;  // the swept limits at this level, summed over the periods
  bool solved = false;      // false: no programme at this level (status says why)
  float networkNpv = 0.0f;  // as the solution report would show it
  // Projects whose alternative differs from the level before; -1 for the
  // first level and after a level without a programme.
  std::int32_t changed = -1;
  std::string status;       // "PROVED", "BEST, GAP 0.12%", ...
};

struct BudgetSweep {
  std::string resource;  // the name of the swept resource, or "ALL RESOURCES"
  std::string method;    // the method word of the levels, "TOTE" or "VELK"
  std::vector<BudgetSweepLevel> levels;  // empty: no sweep yet

  bool empty() const { return levels.empty(); }
};

}  // namespace qor
