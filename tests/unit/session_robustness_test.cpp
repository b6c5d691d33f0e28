// Whole sessions driven by streams of random command lines: whatever the
// input, the run ends normally and leaves no scratch file behind.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

const std::vector<std::string> kVocabulary = {
    "PROJ", "ALTE", "ANNU VALU", "PENA TABL", "TIME PERI", "DISC RATE", "CAPI", "RECU", "RES3",
    "NAME RESO", "PRES ALTE", "OPTI", "OPTI VELK", "PRIN PROB", "PRIN INPU", "SEND OUTP",
    "DISP", "EXPO", "PMS", "TAB", "FILE", "NPV", "NPV ALL", "KEEP", "SAVE", "SHOW COMM",
    "BATC", "HELP", "STAN OPTI", "READ INPU", "RXL", "NETW", "MAIN", "ONGO", "NEW", "ALL",
    "SUMM", "ALTS", "PTAB", "TERM", "PRIN", "DISK", "P1", "P2", "A1", "A2", "DONT", "NOW",
    "RECO", "NORE", "*", "-", "%", "1999", "2000", "2003", "-5", "0", ".", "1E3", "1,5",
    "12A", "99999999999999999999999999999999999999999", "3.5", "17", "400"};

std::string RandomLine(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> count(0, 12);
  std::string line;
  if (kind(rng) == 0) {
    // Raw bytes, control characters and all, sometimes past column 80.
    std::uniform_int_distribution<int> length(0, 120), byte(1, 255);
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
      char c = static_cast<char>(byte(rng));
      if (c == '\n') c = ' ';
      line.push_back(c);
    }
    return line;
  }
  std::uniform_int_distribution<std::size_t> word(0, kVocabulary.size() - 1);
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (!line.empty()) line.push_back(' ');
    line += kVocabulary[word(rng)];
  }
  return line;
}

TEST(SessionRobustness, RandomCommandStreamsEndNormally) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    TestEnv env;
    for (int i = 0; i < 2500; ++i) {
      std::string line = RandomLine(rng);
      // Keep the run going to the end of the stream.
      if (line.rfind("BYE", 0) == 0 || line.rfind("END", 0) == 0) continue;
      env.AddInput(line);
    }
    auto s = NewSession(env);
    // Input that is not a terminal ends with status 1 when it held errors.
    const int status = RunProgram(*s, 1);
    EXPECT_EQ(status, s->reportedErrorCount > 0 ? 1 : 0) << "seed " << seed;
    const std::string& out = env.output();
    const std::string stop = "Stop - Program terminated.\n";
    ASSERT_GE(out.size(), stop.size());
    EXPECT_EQ(out.substr(out.size() - stop.size()), stop) << "seed " << seed;
    for (const std::string& name : env.FileNames()) {
      // SHOW COMM leaves the first log behind on purpose.
      if (name == "COM.$$$") continue;
      EXPECT_EQ(name.find(".$$$"), std::string::npos) << name << " left, seed " << seed;
    }
  }
}

}  // namespace
}  // namespace qor
