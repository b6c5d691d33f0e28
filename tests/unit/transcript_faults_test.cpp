// Write faults of the files that commands keep writing into across many
// commands (the save transcript, a disk output file, the command log): the
// fault is reported once, the routing and the data stay, the run goes on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/channels.h"
#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct FaultCase {
  const char* file;
  const char* lines[4];  // the commands that start writing into file
};
constexpr FaultCase kFaultCases[] = {
    {"S.TXT", {"SAVE", "S.TXT"}},
    {"D.TXT", {"SEND OUTP DISK", "D.TXT"}},
    {"COM.$$$", {"KEEP"}},
};

TEST(TranscriptFaults, FullDiskIsReportedOnceAndTheRunGoesOn) {
  for (const FaultCase& c : kFaultCases) {
    TestEnv env;
    env.FailWrites(c.file);
    for (const char* line : c.lines) {
      if (line) env.AddInput(line);
    }
    for (const char* line : {"DISC RATE 5", "PRIN PROB", "DISC RATE 6", "PRIN PROB", "BYE"}) {
      env.AddInput(line);
    }
    auto s = NewSession(env);
    EXPECT_EQ(RunProgram(*s, 1), 0) << c.file;
    const std::string& out = env.output();
    EXPECT_EQ(Count(out, std::string("Error: Writing file ") + c.file +
                             " failed; what it holds is incomplete."),
              1u)
        << c.file << "\n" << out;
    // Every command after the fault was still carried out.
    EXPECT_EQ(s->problem.definition.discountRate, 6.0f) << c.file;
    const std::string stop = "Stop - Program terminated.\n";
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop) << c.file;
  }
}

TEST(TranscriptFaults, RoutingStaysOnTheFailingFile) {
  TestEnv env;
  env.FailWrites("D.TXT");
  for (const char* line : {"SEND OUTP DISK", "D.TXT", "PRIN PROB"}) env.AddInput(line);
  auto s = NewSession(env);
  EXPECT_EQ(RunProgram(*s, 1), 0);
  // Nothing was moved behind the user's back: the listing did not land on
  // the screen instead.
  EXPECT_EQ(env.output().find("DISCOUNT RATE ="), std::string::npos) << env.output();
}

TEST(TranscriptFaults, ChannelReportsAFailureOnce) {
  TestEnv env;
  env.FailWrites("F.TXT");
  Channels channels(env);
  ASSERT_TRUE(channels.Open(kDiskOutputChannel, "F.TXT", OpenStatus::kUnknown));
  EXPECT_FALSE(channels.NewFailure(kDiskOutputChannel));
  Records r;
  r.lines.push_back(" X");
  EXPECT_FALSE(channels.Write(kDiskOutputChannel, r));
  EXPECT_TRUE(channels.NewFailure(kDiskOutputChannel));
  EXPECT_FALSE(channels.Write(kDiskOutputChannel, r));
  EXPECT_FALSE(channels.NewFailure(kDiskOutputChannel));
  // Opened again, a new failure is new again.
  ASSERT_TRUE(channels.Open(kDiskOutputChannel, "F.TXT", OpenStatus::kUnknown));
  EXPECT_FALSE(channels.Write(kDiskOutputChannel, r));
  EXPECT_TRUE(channels.NewFailure(kDiskOutputChannel));
}

}  // namespace
}  // namespace qor
