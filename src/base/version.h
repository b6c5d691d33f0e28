// The version of the program, as --version and the reports that name the
// program give it.
#pragma once

#include <string_view>

namespace qor {

inline constexpr std::string_view kProgramVersion = "1.0";

}  // namespace qor
