// HTML: the programme of the last optimisation as one self-contained page
// for a council, readable on screen and printed on A4: a title naming where
// the problem came from, when it was optimised and by which version; the
// problem in a few figures, in the units they were entered in; the method
// and how it ended (proved, stopped with its gap, not proved, or failed
// with its error); a bar chart per resource of its use against its limit in
// each budget period; the binding budgets; what EXPL found for this
// programme (the marginal value of each budget, the projects left at doing
// nothing); the curve of the budget sweep; and the programme as a table
// with works, no works and fixed, and EXPL's runner-up of each project.
// Inline CSS and SVG only: no script, nothing fetched. Every text taken
// from the data is made UTF-8 (portable_text.h) and escaped. Its figures
// are rounded as the text reports round them, so they read the same.
//
// In print the problem, the method and the budget charts make the first
// page; the binding budgets and EXPL's findings start the second, the sweep
// the next; the programme starts a page of its own, its header row repeated
// on every page and its total once, at its end.
//
// Without a programme (a failed optimisation, no programme that fits) the
// page gives the problem and says why, with no figures of a programme.
//
// The page marks its parts for programs that check it: the sections carry
// the ids problem, status, budgets, binding, explanation, budget-sweep and
// programme; the outcome paragraph has data-outcome; the charts are
// described in budget_chart.h and sweep_chart.h.
//
// A budget is binding when its slack is at most 1 % of its limit (or
// negative), as EXPL has it. A name without an extension in its last part
// gets ".html".
#pragma once

namespace qor {

struct Session;

void WriteHtmlReport(Session& s);

}  // namespace qor
