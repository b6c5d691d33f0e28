// Screen paging for listings and reports: the page line count, the page
// break, and the question "Do you wish to see more?".
#pragma once

#include "base/word.h"

namespace qor {

struct Session;

// Adds n to the line count; when the count is then above 23, PageBreak().
void CountLines(Session& s, int n);
// The page check of the listings: PageBreak() when the count has reached 24.
void PageCheck(Session& s);
// Asks the user to press Enter when the report channel is the terminal (not
// the printer or a disk file); sets the count to 0 in every case. Does not
// wait when standard input has ended.
void PageBreak(Session& s);
// "Y" or "N"; "N" also when standard input has ended.
Word AskSeeMore(Session& s);

}  // namespace qor
