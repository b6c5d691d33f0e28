// HTML: the programme of the last optimisation as one self-contained page
// for the director, readable on screen and printed on A4: the problem in a
// few figures, the method that chose the programme, a bar chart per resource
// of its use against its limit in each budget period, the binding budgets
// and the programme as a table. Inline CSS and SVG only: no script, nothing
// fetched. Every text taken from the data is made UTF-8 and escaped.
//
// The page marks its parts for programs that check it: the sections carry
// the ids problem, status, budgets, binding and programme; each chart is an
// svg of class "budget-chart" with data-resource="r", holding for every
// period k one rect of class "limit" and one of class "used" (also "over"
// when the use exceeds the limit), both with data-period="k".
//
// A budget is binding when its slack is at most 1 % of its limit (or
// negative). The session keeps no record of whether an exact search proved
// its optimum, so the page names the method only.
#pragma once

namespace qor {

struct Session;

void WriteHtmlReport(Session& s);

}  // namespace qor
