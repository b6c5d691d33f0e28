// A Session over an in-memory TestEnv, for tests of one handler at a time.
// The Session is large, so it lives on the heap.
#pragma once

#include <memory>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {

struct TestSession {
  TestEnv env;
  std::unique_ptr<Session> session = NewSession(env);
  Session& s = *session;
};

}  // namespace qor
