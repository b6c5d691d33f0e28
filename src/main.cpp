// QOR-32: plans the spending on a road network. See README.md.
#include <csignal>
#include <memory>

#include "interpreter/env.h"
#include "interpreter/session.h"
#include "interpreter/startup.h"

int main(int argc, char** /*argv*/) {
  // A reader that goes away (a closed pipe) must not kill the run: the
  // files still get closed and the scratch files deleted.
  std::signal(SIGPIPE, SIG_IGN);
  // Only the number of arguments matters: any argument starts a batch run.
  std::unique_ptr<qor::Env> env = qor::NewPosixEnv();
  auto session = std::make_unique<qor::Session>(*env);
  return qor::RunProgram(*session, argc);
}
