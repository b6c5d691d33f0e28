// The two options of the command line, --help (-h) and --version (-V): each
// writes its text on standard output and ends the program without touching
// a file. Any other argument starts a batch run.
#pragma once

#include <string_view>

namespace qor {

class Env;

// The exit status (0) when argument is one of the options, after writing its
// text; -1 when it is not, and nothing was written.
int AnswerProgramOption(Env& env, std::string_view argument);

}  // namespace qor
