// QOR-32: plans the spending on a road network. See README.md.
#include <memory>

#include "interpreter/env.h"
#include "interpreter/session.h"
#include "interpreter/startup.h"

int main(int argc, char** /*argv*/) {
  // Only the number of arguments matters: any argument starts a batch run.
  std::unique_ptr<qor::Env> env = qor::NewPosixEnv();
  auto session = std::make_unique<qor::Session>(*env);
  return qor::RunProgram(*session, argc);
}
