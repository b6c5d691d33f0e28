// QOR-32: plans the spending on a road network. See README.md.
#include <memory>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "interpreter/owned_session.h"
#include "interpreter/program_options.h"
#include "interpreter/startup.h"

int main(int argc, char** argv) {
  std::unique_ptr<qor::Env> env = qor::NewPosixEnv();
  // The program name at argv[0] is skipped; with argc 0 both ends are argv and the list is empty.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  qor::ProgramOptions options;
  // A negative status means go on; 0 or more ends the process with it, before a session is made.
  if (const int status = qor::ReadProgramOptions(*env, arguments, &options); status >= 0) {
    return status;
  }
  std::unique_ptr<qor::Session> session = qor::NewSession(*env);
  return qor::RunProgram(*session, options.argumentCount, options.quiet);
}
