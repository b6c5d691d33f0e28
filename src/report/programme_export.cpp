/*
 * Supplies the checks, prompts and messages around writing an optimised programme: a caller first
 * makes sure a solution exists, then settles the file name, writes the file itself, and finally
 * confirms it on the terminal.
 */
#include "report/programme_export.h"

#include "base/command_line.h"
#include "base/file_name_on_line.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/report_common.h"

namespace qor {

namespace {

// The method index a session starts with; every optimisation that reaches a
// method sets another.
constexpr std::int32_t kNoMethodYet = 1;

}  // namespace

bool ProgrammeToWrite(Session& s) {
  static const Layout kNoProgramme(
      R"t((/,' Error: No optimisation has been run; run OPTI first. Nothing was written.'))t");
  if (s.problem.solution.lastMethodIndex == kNoMethodYet) {
    Write(s, kTerminal, kNoProgramme);
    return false;
  }
  return true;
}

std::optional<std::string> AskProgrammeFileName(Session& s) {
  static const Layout kPrompt(R"t((/,' Enter filename => ',\\))t");
  std::string name = FileNameOnLine(s);
  if (name.empty()) {
    Write(s, kTerminal, kPrompt);
    // End of input is turned into an empty name, so it and a blank answer both reach the single
    // error below.
    name = ReadFileName(s).value_or(std::string());
  }
  if (name.empty()) {
    ReportNoFileName(s);
    return std::nullopt;
  }
  return name;
}

void ReportFileWritten(Session& s, std::string_view name) {
  static const Layout kWritten(R"t((' File ',A,' written.'))t");
  Write(s, kTerminal, kWritten, {name});
}

}  // namespace qor
