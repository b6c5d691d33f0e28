// The solution report written to a named text file (FILE) or printed (OUTP),
// without changing the report channel.
//
// Both write through their own channel, kReportFileChannel, not through the
// batch export channel: in a batch run that channel holds "PMS_OUT.CSV" open
// for the whole run, and a report must not end it.
//
// There is no printer device here. OUTP writes the report into a temporary
// file and hands that to the system's print spooler ("lp", else "lpr", found
// on PATH), as the spooler's standard input; without a spooler it says so
// and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/word.h"

namespace qor {

class Env;
struct Session;

inline constexpr int kReportFileChannel = 19;

void ReportToFile(Session& s, const Word& methodWord);
void ReportToPrinter(Session& s, const Word& methodWord);

// The full path of the first of "lp" and "lpr" that an absolute directory of
// the search path (a PATH value, directories separated by ':') holds as an
// executable file; nullopt when there is none. Relative and empty entries are
// passed over so that no program is taken from the working directory.
std::optional<std::string> FindPrintSpooler(Env& env, std::string_view searchPath);

}  // namespace qor
