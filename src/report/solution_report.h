// The solution report: heading, one line per project with a selected
// alternative, totals, the yearly resource table, the budget table and the
// network NPV, on the report channel.
#pragma once

#include <cstdint>

#include "interpreter/word.h"

namespace qor {

struct Session;

inline constexpr std::int32_t kPlainEnd = 1;
inline constexpr std::int32_t kFormFeedEnd = 2;
void WriteSolutionReport(Session& s, const Word& methodWord, std::int32_t reportEnd);
void DisplaySolution(Session& s, const Word& methodWord);

}  // namespace qor
