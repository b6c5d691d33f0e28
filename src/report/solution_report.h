// The solution report: heading, one line per project with a selected
// alternative, totals, the yearly resource table, the budget table and the
// network NPV (then, after an exact search, the line that says how it
// ended: search_status.h), on the report channel. Both procedures only read
// the problem and the solution.
//
// A stored period set longer than the 20 years the solution holds shows its
// first 20 years (the heading still gives the stored length); a horizon of
// no years shows no year rows.
#pragma once

#include "base/word.h"

namespace qor {

struct Session;

// How the report ends.
enum class ReportEnd {
  kPlain,     // empty line, NPV line, empty line
  kFormFeed,  // empty line, NPV line, form-feed line
};

// The report in one piece, without pauses. On the printer channel (and only
// there) a few empty lines come first.
void WriteSolutionReport(Session& s, const Word& methodWord, ReportEnd end);
// DISP: the same report with a heading of its own and screen paging (a page
// break once 17 counted lines have been shown); it always ends plain.
void DisplaySolution(Session& s, const Word& methodWord);

}  // namespace qor
