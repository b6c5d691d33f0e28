// The bar chart of one resource in the HTML report, as inline SVG lines:
// a value axis with ticks and grid lines from 0 (or below, for a negative
// use), for each budget period a bar of the use and a line across the
// period at its limit, the periods along the foot, and under them two rows
// of figures, the use and the limit of each period, as the solution report
// rounds them. A legend heads the chart. A value that is not a finite
// number draws no bar or line (its figure is still shown).
//
// The drawing is made for a width of 640 units; the svg is scaled to the
// width of the page, and a text too long for its room is squeezed into it,
// so no text leaves the chart.
//
// The marks carry classes for programs that check the page: per period k
// one line of class "limit" and one rect of class "used" (also "over" when
// the use exceeds the limit), both with data-period="k"; the ticks are
// lines of class "tick" with text of class "tick".
#pragma once

#include <string>
#include <vector>

#include "report/programme_figures.h"

namespace qor {

// REQUIRES: every line is of the same resource.
std::vector<std::string> BudgetChartSvg(const std::vector<BudgetLine>& lines);

// The period of a budget as the page shows it: "2001" or "2001 to 2003".
std::string PeriodLabel(const BudgetLine& line);

}  // namespace qor
