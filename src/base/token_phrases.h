// The words diagnostics use for the tokens of a command line: a token as it
// was typed, its place among the command's values ("the 3rd value, 1999"),
// counts ("5 values"), and the warning that the rest of a line is not read.
//
// A token's place counts from the command's first argument, so on a line
// that continues a command (a line that begins with a number) it counts
// from the first token of the line.
#pragma once

#include <string>
#include <string_view>

namespace qor {

struct Session;

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", "21st".
std::string Ordinal(int n);

// "1 value", "5 values": n and the noun, in the plural unless n is 1.
std::string Counted(int n, std::string_view noun);

// Token i as it was typed (upper-cased), whole, with the "-" that made a
// number negative: "BRIDGE1", "1,500", "-12".
std::string TypedToken(const Session& s, int i);

// Its place among the command's values and its text: "the 3rd value, 1999".
// The values count from token first; 0 stands for the first argument, as
// the reader sets it for the commands of the table (its own keywords, such
// as SAVE or SWEE, pass 2).
std::string NthValue(const Session& s, int i, int first = 0);

// An amount as the listings show it, with two decimals: "125.00".
std::string AmountShown(float value);

// Warns that tokens i to the end of the line are not read: "the rest of the
// line is not read, from the 3rd value, X: WHY". Nothing when i is past the
// last token. first as for NthValue.
void WarnUnread(Session& s, int i, std::string_view why, int first = 0);

}  // namespace qor
