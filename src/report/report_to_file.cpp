#include "report/report_to_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "interpreter/output.h"
#include "interpreter/session.h"
#include "report/report_common.h"
#include "report/solution_report.h"

extern char** environ;

namespace qor {

namespace {

constexpr std::size_t kReportFileNameLength = 40;

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Deletes the temporary printout however the command ends.
class TemporaryFile {
 public:
  TemporaryFile(Session& s, std::string name) : s_(s), name_(std::move(name)) {}
  ~TemporaryFile() { s_.channels.env().Delete(name_); }
  const std::string& name() const { return name_; }

 private:
  Session& s_;
  std::string name_;
};

// Creates an empty file of a unique name for the printout; nullopt (with the
// reason) when none can be made.
std::optional<std::string> MakeTemporaryName(std::string* reason) {
  char name[] = "/tmp/qor32-printout-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return std::nullopt;
  }
  close(fd);
  return std::string(name);
}

// Runs the spooler with the file as its standard input; its own standard
// output (a request number) is discarded. True when it accepted the file.
bool RunSpooler(const std::string& spooler, const std::string& file) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string program = spooler.substr(spooler.rfind('/') + 1);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, spooler.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> FindPrintSpooler(std::string_view searchPath) {
  for (const char* program : {"lp", "lpr"}) {
    std::size_t start = 0;
    while (start <= searchPath.size()) {
      std::size_t end = searchPath.find(':', start);
      if (end == std::string_view::npos) end = searchPath.size();
      const std::string_view dir = searchPath.substr(start, end - start);
      if (!dir.empty() && dir.front() == '/') {
        std::string path(dir);
        if (path.back() != '/') path += '/';
        path += program;
        if (IsExecutableFile(path)) return path;
      }
      start = end + 1;
    }
  }
  return std::nullopt;
}

void ReportToFile(Session& s, const Word& methodWord) {
  static const Layout kPrompt(R"t((/,' Enter filename (.TXT) => ',\\))t");
  ReportDestination destination(s);
  if (!destination.AskAndOpen(kReportFileChannel, kPrompt, kReportFileNameLength)) return;
  WriteSolutionReport(s, methodWord, kPlainEnd);
  destination.Finish();
}

void ReportToPrinter(Session& s, const Word& methodWord) {
  static const Layout kNoPrinter(
      R"t((/,' No printer is available: the report was not printed.'))t");
  static const Layout kPrinted(R"t((/,' Report sent to the printer.'))t");
  static const Layout kRefused(
      R"t((/,' Error: The print spooler did not accept the report; nothing was printed.'))t");

  const char* path = std::getenv("PATH");
  const std::optional<std::string> spooler = FindPrintSpooler(path ? path : "");
  if (!spooler) {
    Write(s, kTerminal, kNoPrinter);
    return;
  }
  std::string reason;
  const std::optional<std::string> name = MakeTemporaryName(&reason);
  if (!name) {
    static const Layout kNoTemporary(
        R"t((/,' Error: No temporary file for the printout: ',A,'; nothing was printed.'))t");
    Write(s, kTerminal, kNoTemporary, {reason});
    return;
  }
  TemporaryFile printout(s, *name);
  {
    ReportDestination destination(s);
    if (!destination.OpenFile(kReportFileChannel, printout.name())) return;
    WriteSolutionReport(s, methodWord, kFormFeedEnd);
    if (!destination.Finish()) return;
  }
  s.channels.FlushOutput();
  Write(s, kTerminal, RunSpooler(*spooler, printout.name()) ? kPrinted : kRefused);
}

}  // namespace qor
