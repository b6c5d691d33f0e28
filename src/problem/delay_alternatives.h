// Ongoing projects: the penalty table (PENA TABL) and the delay and
// abandonment alternatives generated from it when the project is left.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

void EnterPenaltyRow(Session& s);
void GenerateDelayAlternatives(Session& s);

}  // namespace qor
