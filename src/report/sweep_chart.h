// The curve of the network NPV against the budget in the HTML report, as
// inline SVG lines: the total of the swept limits across and the network
// NPV up, both axes from 0 with ticks and grid lines; a mark at every level
// of the sweep (a filled dot where the programme is proved the best, a ring
// where the search was stopped, a diamond for the heuristic, a cross on the
// axis where the level has no programme), a line through the levels with a
// programme that follow one another, the limits as they stand marked by an
// upright dashed line, and a legend under the drawing.
//
// Marks carry classes for programs that check the page: "level" with
// "proved", "stopped", "heuristic" or "none", and data-level, the percent.
#pragma once

#include <string>
#include <vector>

#include "report/planning_records.h"

namespace qor {

std::vector<std::string> SweepChartSvg(const SweepView& sweep);

// The total of the swept limits as they stand (the 100 % level): the
// level of 100 % where the sweep has one, else worked back from its first
// level.
float CurrentTotalLimit(const SweepView& sweep);

}  // namespace qor
