// Project and alternative entry: PROJ, ALTE, ANNU VALU and PENA TABL, and the
// operations on alternatives that other parts use.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

void EnterProjectData(Session& s);
void EnterAnnualValues(Session& s);
// The first alternative of project p named word; 0 when none or p is 0.
std::int32_t FindAlternative(const Session& s, const Word& word, int p);
// Relative year (1..20) of calendar year y in alternative a of the
// workspace, widening the alternative's span when needed; 0 when the year
// cannot be held.
std::int32_t LocateYear(Session& s, std::int32_t year, int a);
// Gives project p the alternative "DONT" when it has none of that name.
void AddDoNothingAlternative(Session& s, int p);

}  // namespace qor
