// QOR-32: plans the spending on a road network. See README.md.
#include <memory>

#include "base/env.h"
#include "interpreter/owned_session.h"
#include "interpreter/program_options.h"
#include "interpreter/startup.h"

int main(int argc, char** argv) {
  std::unique_ptr<qor::Env> env = qor::NewPosixEnv();
  // --help and --version answer and end; any other argument starts a batch
  // run, and only the number of arguments matters then.
  if (argc == 2) {
    if (const int status = qor::AnswerProgramOption(*env, argv[1]); status >= 0) return status;
  }
  std::unique_ptr<qor::Session> session = qor::NewSession(*env);
  return qor::RunProgram(*session, argc);
}
