/*
 * Sorts the command line into options and plain arguments before a session does any work. One pass
 * counts the plain arguments, notes the options and stops at the first unknown one. What follows
 * depends on the whole line: either a requested text is written and the run ends, or file-like
 * arguments draw a warning and the caller goes on with the filled options.
 */
#include "interpreter/program_options.h"

#include <string>

#include "base/env.h"
#include "base/version.h"

namespace qor {
namespace {

// Repeats file names and exit statuses that are set in code, such as 2 below and 75 in
// startup.cpp, so a change there must be made here too.
constexpr std::string_view kUsage =
    "Usage: qor32            plan interactively: type commands at the ==> prompt\n"
    "       qor32 ARG        batch run: import PMS_IN.QOR, then the commands of PMS_IN.TXT\n"
    "       qor32 ARG ARG..  batch run: import PMS_IN.NET, then the commands of PMS_IN.TXT\n"
    "       qor32 --help     this text (also -h)\n"
    "       qor32 --version  the version (also -V)\n"
    "\n"
    "Options:\n"
    "  -q, --quiet    leave the banner and the title box out (for scripts and cron)\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "The program works in the current folder, one run at a time (a second run\n"
    "there is refused). A batch run writes its screen transcript to PMS_OUT.TXT\n"
    "and its comma-separated export to PMS_OUT.CSV; the arguments' texts are not\n"
    "read. Scratch files (*.$$$) are made in the folder and removed at the end.\n"
    "HELP shows QORHELP.DAT from the folder, else from the installed data folder.\n"
    "\n"
    "Warnings and errors are also written to standard error, with the file and\n"
    "line they come from. Exit status: 0 at a normal end; 1 when a batch cannot\n"
    "start, or when input that is not a terminal reported numbered errors; 2 for\n"
    "a refused option; 75 when another run holds the folder.\n"
    "\n"
    "The commands are described in the manual: man qor32 (or man -l doc/qor32.1).\n";

// A batch run reads fixed files whatever its arguments say: an argument that
// looks like a file name was most likely meant to be read, and is not.
void WarnOfFileArguments(Env& env, std::span<const std::string_view> arguments,
                         const ProgramOptions& options) {
  // The count includes the program's name, so 2 means one argument: "-q a.net" gives 2, "a.net b"
  // gives 3.
  const char* imported = options.argumentCount == 2 ? "PMS_IN.QOR" : "PMS_IN.NET";
  for (std::string_view a : arguments) {
    if (a.empty() || a[0] == '-') continue;
    // A dot or a slash anywhere marks a file name: "plan.net" and "in/plan" are warned about,
    // "run1" is not.
    if (a.find_first_of("./") == std::string_view::npos) continue;
    env.WriteError("qor32: warning: the argument '" + std::string(a) +
                   "' is not read: a batch run imports " + imported +
                   " (PMS_IN.QOR with one argument, PMS_IN.NET with more) and takes its "
                   "commands from PMS_IN.TXT\n");
  }
}

}  // namespace

int ReadProgramOptions(Env& env, std::span<const std::string_view> arguments,
                       ProgramOptions* options) {
  *options = ProgramOptions();
  // An option that asks for text answers at once; a refused one wins over
  // everything, so that a mistyped script touches nothing.
  bool help = false, version = false;
  for (std::string_view a : arguments) {
    // An empty argument counts as a plain one; testing it first also keeps a[0] within the text. A
    // lone "-" falls through to the refusal.
    if (a.empty() || a[0] != '-') {
      options->argumentCount += 1;
    } else if (a == "--help" || a == "-h") {
      // Only noted here, since a later unknown option must still be able to refuse the line.
      help = true;
    } else if (a == "--version" || a == "-V") {
      version = true;
    } else if (a == "--quiet" || a == "-q") {
      options->quiet = true;
    } else {
      env.WriteError("qor32: unrecognized option '" + std::string(a) +
                     "'. Try 'qor32 --help' for more information.\n");
      return 2;
    }
  }
  if (!help && !version) {
    // Runs after the loop because the file named in the warning depends on the final count.
    WarnOfFileArguments(env, arguments, *options);
    return -1;
  }
  // With both options given, help wins.
  env.WriteOutput(help ? std::string(kUsage) : "qor32 " + std::string(kProgramVersion) + "\n");
  env.FlushOutput();
  return 0;
}

}  // namespace qor
