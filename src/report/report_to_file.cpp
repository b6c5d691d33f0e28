/*
 * Sends the solution report to a file the user names or, through a temporary file, to the print
 * spooler. Both commands open a ReportDestination, which redirects the report channel while it
 * lives, let WriteSolutionReport() write into it, and ask Finish() whether the bytes arrived. A
 * step that fails ends the command before the next one starts.
 */
#include "report/report_to_file.h"

#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/report_common.h"
#include "report/solution_report.h"

namespace qor {

namespace {

// Deletes the temporary printout however the command ends.
class TemporaryFile {
 public:
  TemporaryFile(Env& env, std::string name) : env_(env), name_(std::move(name)) {}
  ~TemporaryFile() { env_.Delete(name_); }
  const std::string& name() const { return name_; }

 private:
  Env& env_;
  std::string name_;
};

}  // namespace

std::optional<std::string> FindPrintSpooler(Env& env, std::string_view searchPath) {
  // The program is the outer loop, so "lp" anywhere on the path beats "lpr" in an earlier
  // directory: with /a/lpr and /b/lp, the path "/a:/b" gives /b/lp.
  for (const char* program : {"lp", "lpr"}) {
    std::size_t start = 0;
    // The last entry has no ':' after it, so end becomes the size and start passes it, which ends
    // the loop. After a trailing ':' one more pass sees an empty entry and skips it.
    while (start <= searchPath.size()) {
      std::size_t end = searchPath.find(':', start);
      if (end == std::string_view::npos) end = searchPath.size();
      const std::string_view dir = searchPath.substr(start, end - start);
      if (!dir.empty() && dir.front() == '/') {
        std::string path(dir);
        if (path.back() != '/') path += '/';
        path += program;
        if (env.IsExecutableFile(path)) return path;
      }
      start = end + 1;
    }
  }
  return std::nullopt;
}

void ReportToFile(Session& s, const Word& methodWord) {
  static const Layout kPrompt(R"t((/,' Enter filename (.TXT) => ',\\))t");
  ReportDestination destination(s);
  if (!destination.AskAndOpen(kReportFileChannel, kPrompt)) return;
  WriteSolutionReport(s, methodWord, ReportEnd::kPlain);
  // Read before Finish(), while the file is still open on the channel.
  const std::string name = s.channels.Name(kReportFileChannel);
  if (destination.Finish()) NoteFileWritten(s, name);
}

void ReportToPrinter(Session& s, const Word& methodWord) {
  static const Layout kNoPrinter(
      R"t((/,' No printer is available: the report was not printed.'))t");
  static const Layout kPrinted(R"t((/,' Report sent to the printer.'))t");
  static const Layout kRefused(
      R"t((/,' Error: The print spooler did not accept the report; nothing was printed.'))t");

  Env& env = s.channels.env();
  const std::optional<std::string> spooler = FindPrintSpooler(env, env.Variable("PATH"));
  if (!spooler) {
    Write(s, kTerminal, kNoPrinter);
    return;
  }
  std::string reason;
  const std::string name = env.MakeTemporaryFile(&reason);
  if (name.empty()) {
    static const Layout kNoTemporary(
        R"t((/,' Error: No temporary file for the printout: ',A,'; nothing was printed.'))t");
    Write(s, kTerminal, kNoTemporary, {reason});
    return;
  }
  // Declared outside the block below so that the file outlives the spooler's run, yet is deleted
  // on each return. The block ends the destination first, which closes the file and restores the
  // report channel before the spooler reads it.
  TemporaryFile printout(env, name);
  {
    ReportDestination destination(s);
    if (!destination.OpenFile(kReportFileChannel, printout.name())) return;
    WriteSolutionReport(s, methodWord, ReportEnd::kFormFeed);
    if (!destination.Finish()) return;
  }
  s.channels.FlushOutput();
  Write(s, kTerminal, env.RunWithInput(*spooler, printout.name()) ? kPrinted : kRefused);
}

}  // namespace qor
