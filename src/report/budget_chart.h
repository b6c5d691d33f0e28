// The bar chart of one resource in the HTML report, as inline SVG lines: for
// each budget period a wide outlined bar for the limit and a narrow filled
// bar for the use, drawn from a zero line, so a negative use goes below it.
// The scale runs from the lowest to the highest of 0, the limits and the
// uses; a value that is not a finite number draws no bar (its tooltip still
// gives it).
//
// The drawing is made for a width of 640 units; the svg is scaled to the
// width of the page, and a period label too long for its column is squeezed
// into it, so no text leaves the chart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/programme_figures.h"

namespace qor {

// The span of a chart: the lowest and the highest of 0 and the finite
// limits and uses.
struct ChartRange {
  float low = 0.0f;
  float high = 0.0f;
};
ChartRange RangeOf(const std::vector<BudgetLine>& lines);

// REQUIRES: every line is of the same resource; names are UTF-8.
std::vector<std::string> BudgetChartSvg(const std::vector<BudgetLine>& lines);

// The period of a budget as the page shows it: "2001" or "2001 to 2003".
std::string PeriodLabel(const BudgetLine& line);

}  // namespace qor
