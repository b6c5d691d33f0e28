// The tab-separated export of the solution (TAB).
#pragma once

#include "base/word.h"

namespace qor {

struct Session;

void ExportSolutionTabbed(Session& s, const Word& methodWord);

}  // namespace qor
