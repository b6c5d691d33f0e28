// Predetermined choices: PRES ALTE fixes the alternative of a project for the
// next optimisation.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

void SetPredeterminedChoices(Session& s);

}  // namespace qor
