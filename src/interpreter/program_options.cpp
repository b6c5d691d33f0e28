#include "interpreter/program_options.h"

#include "base/env.h"

namespace qor {
namespace {

constexpr std::string_view kVersion = "qor32 1.0\n";

constexpr std::string_view kUsage =
    "Usage: qor32            plan interactively: type commands at the ==> prompt\n"
    "       qor32 ARG        batch run: import PMS_IN.QOR, then the commands of PMS_IN.TXT\n"
    "       qor32 ARG ARG..  batch run: import PMS_IN.NET, then the commands of PMS_IN.TXT\n"
    "       qor32 --help     this text (also -h)\n"
    "       qor32 --version  the version (also -V)\n"
    "\n"
    "The program works in the current folder, one run at a time (a second run\n"
    "there is refused). A batch run writes its screen transcript to PMS_OUT.TXT\n"
    "and its comma-separated export to PMS_OUT.CSV; the arguments' texts are not\n"
    "read. Scratch files (*.$$$) are made in the folder and removed at the end.\n"
    "HELP shows QORHELP.DAT from the folder, else from the installed data folder.\n"
    "\n"
    "The commands are described in the manual: man qor32 (or man -l doc/qor32.1).\n";

}  // namespace

int AnswerProgramOption(Env& env, std::string_view argument) {
  if (argument == "--help" || argument == "-h") {
    env.WriteOutput(kUsage);
  } else if (argument == "--version" || argument == "-V") {
    env.WriteOutput(kVersion);
  } else {
    return -1;
  }
  env.FlushOutput();
  return 0;
}

}  // namespace qor
