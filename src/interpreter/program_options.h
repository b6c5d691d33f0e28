// The options of the command line: --help (-h) and --version (-V) write
// their text on standard output and end the program without touching a
// file; --quiet (-q) leaves the banner and the title box out. Any other
// argument that begins with "-" is refused before anything is touched. The
// remaining arguments start a batch run, and only their number matters.
#pragma once

#include <span>
#include <string_view>

namespace qor {

class Env;

struct ProgramOptions {
  int argumentCount = 1;  // the program's name and the arguments that are no option
  bool quiet = false;
};

// Reads the arguments after the program's name. Returns the exit status when
// the program ends here: 0 after --help or --version, 2 for a refused
// option (one line on standard error). Otherwise -1, with *options filled.
int ReadProgramOptions(Env& env, std::span<const std::string_view> arguments,
                       ProgramOptions* options);

}  // namespace qor
