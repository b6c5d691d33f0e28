// The problem definition: discount rate, budget periods, resource limits and
// resource names (DISC RATE, TIME PERI, CAPI, RECU, RES3, NAME RESO).
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

void DefineProblem(Session& s);
void NameResource(Session& s);
// 0 when the periods are valid, 1 when not.
std::int32_t PeriodsInvalid(const Session& s);

}  // namespace qor
