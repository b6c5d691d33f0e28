// WRIT PROB: the whole problem written as a command file in the program's
// own language, so that READ INPU of it in a fresh run rebuilds the same
// problem: the definition, the resources and their names, every project
// with its alternatives, yearly values, penalty table and entered NPVs, the
// NPV options and the predetermined choices.
//
// What no command can enter is left out of the file: the road lengths and
// quantity columns 3 to 5 of the network import (they show only in the
// exports), the penalty table of a project that is no longer ongoing, and
// rows that no year of their alternative's span refers to. Names that cannot
// be typed (a blank, a delimiter or a lower-case letter in them, a leading
// digit) or that an earlier project or alternative already holds are
// written as new names of the same length class, "P1", "A1", ...
#pragma once

#include <string>
#include <vector>

namespace qor {

struct Session;

// Handler of WRIT PROB: asks for the file name, writes the file whole.
void WriteProblem(Session& s);

// The lines of the command file, each at most 72 columns. Loads every
// project through the store and puts the workspace back as it was.
// REQUIRES: the workspace is not being edited (the command loop saves it
// before any command that is not data entry).
std::vector<std::string> ProblemCommandLines(Session& s);

// The shortest text that the command reader converts back to exactly this
// value: a numeric token of at most 30 characters with its point, without a
// "-" inside it (a "-" is a delimiter), so a negative exponent is never
// used. A negative value starts with "-".
std::string AmountText(float value);

}  // namespace qor
