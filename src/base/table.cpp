/*
 * Throws for a failed table index check; index 0 with bound 5 reads "table index 0 outside 1..5".
 */
#include "base/table.h"

#include <string>

namespace qor {

void ThrowIndexError(const char* what, long index, long bound) {
  throw std::out_of_range(std::string("table ") + what + " " + std::to_string(index) +
                          " outside 1.." + std::to_string(bound));
}

}  // namespace qor
