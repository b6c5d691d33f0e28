// Start-up and shutdown of a whole session: the scratch files, and the two
// faults that end a run early.
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/session.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

TEST(Startup, ScratchFilesAreDeletedAtANormalEnd) {
  TestEnv env;
  env.AddInput("BYE");
  auto s = NewSession(env);
  EXPECT_EQ(RunProgram(*s, 1), 0);
  for (const char* name : {"FCVT.$$$", "PRJ.$$$", "RCV.$$$", "SCRATCH.$$$", "COM.$$$"}) {
    EXPECT_FALSE(env.HasFile(name)) << name;
  }
}

TEST(Startup, ScratchFileThatCannotBeMadeStopsTheRunNamingIt) {
  for (const char* name : {"FCVT.$$$", "PRJ.$$$", "RCV.$$$", "SCRATCH.$$$", "COM.$$$"}) {
    TestEnv env;
    env.FailOpen(name);
    env.AddInput("BYE");
    auto s = NewSession(env);
    EXPECT_EQ(RunProgram(*s, 1), 1) << name;
    const std::string& out = env.output();
    EXPECT_NE(out.find(std::string("Cannot open scratch file ") + name), std::string::npos) << out;
    EXPECT_EQ(out.find("==>Stop"), std::string::npos);  // no command was read
    EXPECT_EQ(env.FileNames().size(), 0u) << name;     // the others were removed
  }
}

TEST(Startup, StoreFaultEndsTheRunWithAMessage) {
  TestEnv env;
  for (const char* line : {"PROJ A NEW", "ALTE X", "TIME PERI 1 2", "DISC 5", "BYE"}) {
    env.AddInput(line);
  }
  env.FailWrites("PRJ.$$$");
  auto s = NewSession(env);
  EXPECT_EQ(RunProgram(*s, 1), 1);
  const std::string& out = env.output();
  EXPECT_NE(out.find("*** INPUT/OUTPUT ERROR: "), std::string::npos);
  EXPECT_NE(out.find("PRJ.$$$"), std::string::npos);
  // The run ended at the fault: DISC 5 was never read.
  EXPECT_EQ(s->problem.definition.discountRate, 0.0f);
  const std::string stop = "Stop - Program terminated.\n";
  EXPECT_EQ(out.substr(out.size() - stop.size()), stop);
}

}  // namespace
}  // namespace qor
