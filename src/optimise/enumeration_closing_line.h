// The closing line of the total enumeration: the fitting combinations it
// counted, out of the product of every project's alternative counts,
//
//   DATA POINTS CHECKED =     2097152 OUT OF        2097152.
//
// in the fixed fields of its layout while they hold the figures. The count
// field is 32 bits and the product stops at 50,000,000 (CombinationCount),
// so a larger enumeration would show a count above its total, or the
// largest 32-bit value for a count beyond it; it says so in words instead:
//
//   DATA POINTS CHECKED = 1358616732 OUT OF ABOUT 1.50E+17
//   (TOO MANY COMBINATIONS FOR THE FIXED FIELDS OF THIS LINE)
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct Session;
struct ProjectDirectory;

// The product of every project's alternative counts (those with none left
// out) in three significant digits and its power of ten, "1.50E+17", for
// any number of projects.
std::string AlternativeProductText(const ProjectDirectory& dir);

// Writes the closing line to the terminal for count fitting combinations,
// combinationCount being CombinationCount of the projects in hand.
void WriteDataPointsChecked(Session& s, std::int64_t count, float combinationCount);

}  // namespace qor
