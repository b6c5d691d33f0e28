/*
 * Checks how a reported error reaches the user: as a message block in the session's output and as
 * a one-line diagnostic in its error output. Each test puts an input line and channel into a fresh
 * session, calls ReportError and compares the text exactly or searches it for the parts that
 * matter. The channel decides the header, the class decides the bell, and class and number
 * together pick the message. ErrorText is also tested alone, since it needs no session.
 */
#include "base/errors.h"
#include "interpreter/owned_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/session.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

// The session is built from env, so env must stay declared first: members are constructed in this
// order and destroyed in reverse, which lets env outlive the session.
struct ErrorFixture {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);

  // Returns only what this one call printed, because earlier output is cleared first and buffered
  // output is flushed before it is read. The session's error counters are not reset, so they add
  // up over several calls on one fixture.
  std::string Report(int channel, const std::string& line, int errorClass, int number) {
    s->inputChannel = channel;
    // Blanks first, so that a shorter line leaves nothing of the previous one behind it.
    s->line.lineBuffer.fill(' ');
    for (std::size_t i = 0; i < line.size() && i < 80; ++i) s->line.lineBuffer[i] = line[i];
    env.ClearOutput();
    ReportError(*s, errorClass, number);
    s->channels.FlushOutput();
    return env.output();
  }
};

// Also cuts text longer than width, since resize works both ways.
std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

TEST(ReportError, KeyboardHeaderShowsTheLine) {
  ErrorFixture f;
  EXPECT_EQ(f.Report(kKeyboard, "FOO", 0, 1),
            "\n*** ERROR (0. 1) :\nINPUT  =" + Padded("FOO", 72) +
                "\n*** UNRECOGNIZABLE COMMAND ***\n*** INPUT WILL BE IGNORED ***\n\n");
}

TEST(ReportError, CommandFileHeaderShowsTheIdentificationField) {
  ErrorFixture f;
  // 72 columns of text plus the 8 of SEQ00010 fill exactly the 80 that Report copies.
  const std::string line = Padded("FOO", 72) + "SEQ00010";
  EXPECT_EQ(f.Report(kCommandFileChannel, line, 0, 1),
            "\n*** ERROR (0. 1) ON INPUT LINE SEQ00010:\nINPUT =" + Padded("FOO", 72) +
                "\n*** UNRECOGNIZABLE COMMAND ***\n*** INPUT WILL BE IGNORED ***\n\n");
}

TEST(ReportError, OtherInputChannelsShowNoHeader) {
  for (int channel : {kOptionsFileChannel, kBatchCommandChannel}) {
    // A new fixture for each channel, otherwise errorCount would be 2 on the second pass.
    ErrorFixture f;
    EXPECT_EQ(f.Report(channel, "FOO", 2, 4),
              "*** NO PROJECT HAS BEEN DEFINED ***\n*** INPUT WILL BE IGNORED ***\n\n");
    EXPECT_EQ(f.s->errorCount, 1);
  }
}

TEST(ReportError, BellForClassesOneToThreeOnly) {
  for (int errorClass = 0; errorClass <= 4; ++errorClass) {
    ErrorFixture f;
    const std::string out = f.Report(kKeyboard, "X", errorClass, 1);
    const bool bell = out.find('\a') != std::string::npos;
    EXPECT_EQ(bell, errorClass >= 1 && errorClass <= 3) << errorClass;
  }
}

TEST(ReportError, NumbersRightAlignedAndUnknownNumbersFallBack) {
  ErrorFixture f;
  // The number takes two columns: 10 gives "(3.10)", where 1 gives "(0. 1)".
  EXPECT_NE(f.Report(kKeyboard, "X", 3, 10).find("\a*** ERROR (3.10) :"), std::string::npos);
  const std::string fallback = f.Report(kKeyboard, "X", 3, 99);
  EXPECT_NE(fallback.find("*** ERROR (3.99) :"), std::string::npos);
  EXPECT_NE(fallback.find("*** INVALID TYPE OF PROJECT ***"), std::string::npos);
  EXPECT_NE(f.Report(kKeyboard, "X", 2, 0).find("*** INVALID PROJECT NAME ***"), std::string::npos);
}

TEST(ReportError, JoinedBodiesShowOnOneLine) {
  ErrorFixture f;
  EXPECT_EQ(f.Report(kBatchCommandChannel, "X", 4, 2),
            "*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES\n"
            "*** AND LOWEST POSSIBLE ALTERNATIVES EXCEED CONSTRAINTS *** "
            "*** NO OPTIMIZATION WILL BE DONE ***\n\n");
  EXPECT_EQ(f.Report(kBatchCommandChannel, "X", 1, 2),
            "*** TIME PERIODS MUST BE DEFINED BEFORE CONSTRAINTS CAN BE DEFINED ***\n"
            "*** INPUT WILL BE IGNORED ***\n\n");
}

// The diagnostic takes the message's own words from its template: what the
// program does about the input ("INPUT WILL BE IGNORED") is left out, split
// sentences are joined, and a number the text carries itself is dropped.
TEST(ErrorText, TakesTheMessageWordsFromTheTemplate) {
  const struct {
    int errorClass, number;
    const char* text;
  } cases[] = {
      {3, 3, "TOO MANY YEARS OF DATA GIVEN"},
      {0, 4, "NOT ENOUGH DATA FOR THIS COMMAND OR UNRECOGNIZABLE OPTION"},
      {1, 2, "TIME PERIODS MUST BE DEFINED BEFORE CONSTRAINTS CAN BE DEFINED"},
      {4, 2,
       "RESOURCES REQUIRED FOR PREDETERMINED CHOICES AND LOWEST POSSIBLE ALTERNATIVES EXCEED "
       "CONSTRAINTS"},
      {4, 4, "CAN NOT FIND FEASIBLE FIRST SOLUTION"},
      {4, 5, ""},
      {2, 1, "INVALID PROJECT NAME"},
      {0, 99, "UNRECOGNIZABLE COMMAND"},  // an unlisted number shows message 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(c.errorClass, c.number), c.text) << c.errorClass << "." << c.number;
  }
}

TEST(ReportError, DiagnosticNamesSourceLineAndCause) {
  ErrorFixture f;
  f.s->position = SourcePosition{"roads.txt", 22};
  f.Report(kCommandFileChannel, "2027 1 2 3 4 5 6 7 8 9", 3, 3);
  // With the line blanked, the second diagnostic can take its cause only from the text passed in;
  // the first, given none, quotes the line without its trailing blanks.
  f.s->line.lineBuffer.fill(' ');
  ReportError(*f.s, 0, 4, "OPTI takes TOTE, VELK or RECO; not \"FAST\"");
  EXPECT_EQ(f.env.errorOutput(),
            "qor32: roads.txt:22: error (3.3): TOO MANY YEARS OF DATA GIVEN: on the line "
            "\"2027 1 2 3 4 5 6 7 8 9\"\n"
            "qor32: roads.txt:22: error (0.4): NOT ENOUGH DATA FOR THIS COMMAND OR "
            "UNRECOGNIZABLE OPTION: OPTI takes TOTE, VELK or RECO; not \"FAST\"\n");
  EXPECT_EQ(f.s->reportedErrorCount, 2);
  // rfind from position 0 is a prefix test: the first diagnostic must survive the second error.
  EXPECT_EQ(f.s->firstErrorDiagnostic.rfind("roads.txt:22: error (3.3)", 0), 0u);
}

}  // namespace
}  // namespace qor
