/*
 * Feeds typed lines to ReadCommand through a test environment and checks what it leaves in the
 * session: the tokens, the command index, the first argument, the error count and the output. The
 * table-driven tests build a new session for each case, so nothing carries over. The continuation
 * tests call Read repeatedly on one session, because a line of numbers is judged by the command
 * remembered from before it. FindWord is tested directly on a small table.
 */
#include "interpreter/command_reader.h"
#include "interpreter/owned_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/command_table.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

// env must stay declared before s: members are initialised in that order, and NewSession takes
// env.
struct ReaderFixture {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);

  // Reads one command from the given lines.
  void Read(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) env.AddInput(line);
    // One call may use up several lines, since the reader goes on to the next line after a
    // rejected one.
    ReadCommand(*s);
  }
  std::string Describe() const {
    std::string out;
    for (int i = 1; i <= s->tokens.tokenCount; ++i) {
      const Token& t = s->tokens.token(i);
      if (!out.empty()) out += ", ";
      if (t.numeric) {
        // std::to_string writes six decimals; the cut keeps one, without rounding: 1999.000000 has
        // its point at 4, so six characters remain, 1999.0.
        out += std::to_string(t.number).substr(0, std::to_string(t.number).find('.') + 2) + " n";
      } else {
        out += std::string(t.word.trimmed()) + " a";
      }
    }
    return out;
  }
};

struct TokenCase {
  const char* line;
  const char* tokens;
};

// A minus directly after a digit separates, so 1999-2003 gives 2003, while after a blank it is a
// sign, even when blanks follow it. Words are raised to upper case and cut to four letters.
constexpr TokenCase kTokenCases[] = {
    {"TIME PERI 1999-2003", "TIME a, PERI a, 1999.0 n, 2003.0 n"},
    {"TIME PERI 1999 -2003", "TIME a, PERI a, 1999.0 n, -2003.0 n"},
    {"TIME PERI 1999 - 2003", "TIME a, PERI a, 1999.0 n, -2003.0 n"},
    {"PROJ A-B", "PROJ a, A a, B a"},
    {"DISC 10%", "DISC a, 10.0 n"},
    {"proj x12 ongoing", "PROJ a, X12 a, ONGO a"},
    {"DISC -.5", "DISC a, -0.5 n"},
    {"DISC 5-", "DISC a, 5.0 n"},
    {"DISC 1,5", "DISC a, 1.0 n"},
    {"DISC 1E3", "DISC a, 1000.0 n"},
    {"PROJ                                                                       ABCD",
     "PROJ a"},
};

TEST(CommandReader, SplitsAndConvertsTokens) {
  for (const TokenCase& c : kTokenCases) {
    ReaderFixture f;
    f.Read({c.line});
    EXPECT_EQ(f.Describe(), c.tokens) << c.line;
  }
}

TEST(CommandReader, NumberEndingInColumn72Converts) {
  ReaderFixture f;
  std::string line = "DISC";
  // Padding to 70 puts the two digits in columns 71 and 72.
  line.resize(70, ' ');
  line += "12";
  f.Read({line});
  ASSERT_EQ(f.s->tokens.tokenCount, 2);
  EXPECT_EQ(f.s->tokens.Number(2), 12.0f);
}

struct RecognitionCase {
  const char* line;
  int index;  // 0 when the line is rejected and the next line (BYE) is read
  int firstArgument;
};

// firstArgument is 2 after a one-word command and 3 after a two-word one. RAT does not match RATE,
// so DISC RAT 5 keeps RAT as its argument.
constexpr RecognitionCase kRecognitionCases[] = {
    {"PROJ X1 MAIN", 17, 2},   {"PROJECT X1", 17, 2},      {"PR X1", 0, 0},
    {"PRIN", 0, 0},            {"PRIN FOO", 0, 0},         {"PRIN PROBLEM", 16, 3},
    {"PRIN INPU", 15, 3},      {"STAN", 0, 0},             {"STAN OPTI", 20, 3},
    {"STAN PERI 1 2", 21, 3},  {"STAN COMM", 22, 3},       {"DISC", 8, 2},
    {"DISC 5", 8, 2},          {"DISC RATE 5", 8, 3},      {"DISC RAT 5", 8, 2},
    {"* comment", 0, 0},       {"", 0, 0},                 {"- - %", 0, 0},
    {"12A", 0, 0},             {"1.2.3", 0, 0},            {"5", 0, 0},
};

TEST(CommandReader, RecognisesCommandsByOneOrTwoWords) {
  for (const RecognitionCase& c : kRecognitionCases) {
    ReaderFixture f;
    f.Read({c.line, "BYE"});
    if (c.index == 0) {
      // 7 is the index of BYE, which shows that the line before it was passed over.
      EXPECT_EQ(f.s->command.commandIndex, 7) << c.line;
    } else {
      EXPECT_EQ(f.s->command.commandIndex, c.index) << c.line;
      EXPECT_EQ(f.s->tokens.firstArgument, c.firstArgument) << c.line;
    }
  }
}

TEST(CommandReader, RejectedLinesAreCountedErrors) {
  ReaderFixture f;
  // The 7 counts as an error too, as a new session has no command for it to continue.
  f.Read({"FOO", "12A", "7", "BYE"});
  EXPECT_EQ(f.s->errorCount, 3);
  EXPECT_NE(f.env.output().find("*** ERROR (0. 5) :"), std::string::npos);
}

TEST(CommandReader, ContinuationLineRestoresThePreviousCommand) {
  ReaderFixture f;
  f.Read({"CAPI 1 100"});
  EXPECT_EQ(f.s->command.commandIndex, 1);
  f.Read({"200 300"});
  EXPECT_EQ(f.s->command.commandIndex, 1);
  EXPECT_EQ(f.s->command.commandState, 3);
  // The line holds no command words, so its arguments begin at token 1.
  EXPECT_EQ(f.s->tokens.firstArgument, 1);
  EXPECT_EQ(f.s->tokens.tokenCount, 2);
}

TEST(CommandReader, ContinuationAfterReaderKeywordContinuesTheCommandBefore) {
  ReaderFixture f;
  f.Read({"TIME PERI 1 2"});
  // DISP is handled inside the reader, which then reads the numeric line.
  f.Read({"DISP", "3 4"});
  EXPECT_EQ(f.s->command.commandIndex, 21);
  EXPECT_EQ(f.s->tokens.firstArgument, 1);
}

TEST(CommandReader, NpvThenNumberContinuesNothing) {
  ReaderFixture f;
  f.Read({"NPV"});
  // Unlike DISP, NPV returns to the caller: reading on would have met the end of input and given
  // index 9.
  EXPECT_EQ(f.s->command.commandIndex, kHandledByReader);
  EXPECT_EQ(f.s->problem.workspace.npvOption, 1);
  f.Read({"5"});
  EXPECT_EQ(f.s->command.commandIndex, kHandledByReader);
  EXPECT_EQ(f.s->errorCount, 0);
}

TEST(CommandReader, NumberAfterTheEndOfAFileContinuesNothing) {
  ReaderFixture f;
  f.Read({"END INPU"});
  EXPECT_EQ(f.s->command.commandIndex, 9);
  // END INPU leaves no command to continue, so the 5 is an error and BYE is read instead.
  f.Read({"5", "BYE"});
  EXPECT_EQ(f.s->command.commandIndex, 7);
  EXPECT_EQ(f.s->errorCount, 1);
}

TEST(CommandReader, EndOfInputReadsAsEndInput) {
  ReaderFixture f;
  f.Read({});
  // The same index that END INPU gives.
  EXPECT_EQ(f.s->command.commandIndex, 9);
  EXPECT_EQ(f.s->command.commandType, kCommandFiles);
  EXPECT_EQ(f.s->command.commandState, 2);
}

TEST(CommandReader, PromptAndEcho) {
  ReaderFixture f;
  f.Read({"BYE"});
  EXPECT_EQ(f.env.output(), "\n==>");
  ReaderFixture g;
  g.s->echoOn = 1;
  g.Read({"bye"});
  // The echo is the upper-case line padded to 80 columns, 3 + 77, and no prompt appears with it.
  EXPECT_EQ(g.env.output(), "BYE" + std::string(77, ' ') + "\n");
}

// Positions count from 1 and both bounds are included. The result is a position in the whole
// table, not an offset from the start bound; 0 means no match, a start below 1 or an empty range.
TEST(CommandReader, FindWordBounds) {
  const std::array<Word, 3> table = {Word("A"), Word("B"), Word("A")};
  EXPECT_EQ(FindWord(Word("A"), 1, 3, table), 1);
  EXPECT_EQ(FindWord(Word("A"), 2, 3, table), 3);
  EXPECT_EQ(FindWord(Word("B"), 3, 3, table), 0);
  EXPECT_EQ(FindWord(Word("A"), 0, 3, table), 0);
  EXPECT_EQ(FindWord(Word("A"), 3, 2, table), 0);
}

}  // namespace
}  // namespace qor
