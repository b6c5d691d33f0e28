// The start that TIDY and HTML share: both write the programme of an
// optimisation, into the file named on their command line (the rest of the
// line, whole: base/file_name_on_line.h) or, without one, into the file
// they ask for as SAVE and EXPO do, reading the answer as typed from
// standard input (also while a command file or a batch run supplies the
// commands).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

struct Session;

// False, after a message, when no optimisation has been run yet and there
// is nothing to write.
bool ProgrammeToWrite(Session& s);

// The name on the command line; without one, writes " Enter filename => "
// to the terminal and reads the name (whole, trailing blanks dropped).
// nullopt, after the message, when no name is given or the input has ended.
std::optional<std::string> AskProgrammeFileName(Session& s);

// The terminal line that names a file once it is whole.
void ReportFileWritten(Session& s, std::string_view name);

}  // namespace qor
