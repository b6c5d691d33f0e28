// The start that TIDY and HTML share: neither takes an option, both write
// the programme of an optimisation, and both ask for a file name as SAVE and
// EXPO do, reading the answer as typed from standard input (also while a
// command file or a batch run supplies the commands).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

struct Session;

inline constexpr std::size_t kProgrammeFileNameLength = 35;

// False, after error 0.4 for a word or number after the command or a message
// when no optimisation has been run yet, when there is nothing to write.
bool ProgrammeToWrite(Session& s);

// Writes " Enter filename => " to the terminal and reads the name (35
// characters, trailing blanks dropped). nullopt, after the message, when no
// name is given or the input has ended.
std::optional<std::string> AskProgrammeFileName(Session& s);

// The terminal line that names a file once it is whole.
void ReportFileWritten(Session& s, std::string_view name);

}  // namespace qor
