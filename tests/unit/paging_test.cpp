// The page break, the see-more question, and the handlers that open files by
// a typed name: what they ask, what they read, and what they leave alone when
// a name is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interpreter/channels.h"
#include "interpreter/command_files.h"
#include "interpreter/output_routing.h"
#include "interpreter/paging.h"
#include "interpreter/session.h"
#include "test_env.h"

namespace qor {
namespace {

struct Fixture {
  TestEnv env;
  std::unique_ptr<Session> session = std::make_unique<Session>(env);
  Session& s = *session;

  // A SEND OUTP line whose only argument is the given word.
  void SendOutputTo(const char* word) {
    s.tokens.tokenCount = 3;
    s.tokens.firstArgument = 3;
    s.tokens.token(3).numeric = false;
    s.tokens.token(3).word = Word(word);
    SendOutput(s);
  }
};

const char kPressEnter[] = " Press <Enter> to continue\n";
const char kSeeMore[] = "\nDo you wish to see more? (Y/N) \n";

struct AnswerCase {
  const char* typed;  // nullptr: standard input has ended
  const char* answer;
};
constexpr AnswerCase kAnswerCases[] = {
    {"Y", "Y"}, {"y", "Y"}, {"yes", "Y"}, {"N", "N"},  {"n", "N"},
    {"", "N"},  {" Y", "N"}, {"X", "N"},  {nullptr, "N"},
};

TEST(Paging, SeeMoreContinuesOnlyOnY) {
  for (const AnswerCase& c : kAnswerCases) {
    Fixture f;
    if (c.typed) f.env.AddInput(c.typed);
    f.env.AddInput("left for the next read");
    EXPECT_EQ(AskSeeMore(f.s), Word(c.answer)) << (c.typed ? c.typed : "(end of input)");
    EXPECT_EQ(f.env.output(), kSeeMore);
  }
}

TEST(Paging, PageBreakWaitsOnlyOnTheTerminal) {
  for (int channel : {kTerminal, kPrinterChannel, kDiskOutputChannel, kBatchExportChannel}) {
    Fixture f;
    f.s.reportChannel = channel;
    f.s.lineCount = 30;
    f.env.AddInput("anything");
    PageBreak(f.s);
    EXPECT_EQ(f.s.lineCount, 0);
    std::string rest;
    const bool inputLeft = f.env.ReadInputLine(&rest);
    if (channel == kTerminal) {
      EXPECT_EQ(f.env.output(), kPressEnter);
      EXPECT_FALSE(inputLeft);
    } else {
      EXPECT_EQ(f.env.output(), "") << channel;
      EXPECT_TRUE(inputLeft) << channel;
    }
  }
}

TEST(Paging, PageBreakAtEndOfInputGoesOn) {
  Fixture f;
  for (int page = 0; page < 3; ++page) CountLines(f.s, 24);
  EXPECT_EQ(f.s.lineCount, 0);
  EXPECT_EQ(f.env.output(), std::string(kPressEnter) + kPressEnter + kPressEnter);
}

TEST(Paging, BreakComesAfterTwentyThreeLines) {
  Fixture f;
  f.s.reportChannel = kPrinterChannel;
  CountLines(f.s, 23);
  EXPECT_EQ(f.s.lineCount, 23);
  PageCheck(f.s);
  EXPECT_EQ(f.s.lineCount, 23);
  CountLines(f.s, 2);
  EXPECT_EQ(f.s.lineCount, 0);
  f.s.lineCount = 24;
  PageCheck(f.s);
  EXPECT_EQ(f.s.lineCount, 0);
}

TEST(OutputRouting, RefusedDiskFileKeepsTheEarlierOne) {
  Fixture f;
  f.env.SetFile("OLD.TXT", "PRECIOUS\n");
  f.env.AddInput("FIRST.TXT");
  f.SendOutputTo("DISK");
  ASSERT_EQ(f.s.reportChannel, kDiskOutputChannel);

  for (const char* name : {"OLD.TXT", "FIRST.TXT", ""}) {
    f.env.AddInput(name);
    f.SendOutputTo("DISK");
    EXPECT_EQ(f.s.reportChannel, kDiskOutputChannel);
    EXPECT_EQ(f.s.channels.Name(kDiskOutputChannel), "FIRST.TXT");
  }
  f.env.FailOpen("NOWHERE.TXT");
  f.env.AddInput("NOWHERE.TXT");
  f.SendOutputTo("DISK");
  EXPECT_EQ(f.s.channels.Name(kDiskOutputChannel), "FIRST.TXT");
  EXPECT_NE(f.env.output().find("File NOWHERE.TXT cannot be created"), std::string::npos);
  EXPECT_NE(f.env.output().find("File OLD.TXT exists already"), std::string::npos);

  EXPECT_EQ(f.env.FileContent("OLD.TXT"), "PRECIOUS\n");
  EXPECT_FALSE(f.env.HasFile("NOWHERE.TXT"));
  EXPECT_TRUE(f.s.channels.IsOpen(kDiskOutputChannel));
}

TEST(OutputRouting, DiskAtEndOfInputChangesNothing) {
  Fixture f;
  f.SendOutputTo("PRIN");
  f.SendOutputTo("DISK");
  EXPECT_EQ(f.s.reportChannel, kPrinterChannel);
  EXPECT_FALSE(f.s.channels.IsOpen(kDiskOutputChannel));
}

TEST(OutputRouting, SaveOntoAnExistingFileStaysOff) {
  Fixture f;
  f.env.SetFile("T.TXT", "KEEP ME\n");
  f.env.AddInput("T.TXT");
  SwitchSaveTranscript(f.s);
  EXPECT_FALSE(f.s.saveOn);
  EXPECT_FALSE(f.s.channels.IsOpen(kSaveChannel));
  EXPECT_EQ(f.env.FileContent("T.TXT"), "KEEP ME\n");

  f.env.AddInput("U.TXT");
  SwitchSaveTranscript(f.s);
  EXPECT_TRUE(f.s.saveOn);
  EXPECT_EQ(f.s.saveFileName, "U.TXT" + std::string(30, ' '));
}

TEST(CommandFiles, RefusedNameLeavesTheCommandFileBeingRead) {
  Fixture f;
  f.env.SetFile("A.TXT", "DISC RATE 5\n");
  f.env.AddInput("A.TXT");
  f.s.command.commandState = 1;
  SwitchCommandFile(f.s);
  ASSERT_EQ(f.s.inputChannel, kCommandFileChannel);

  f.env.AddInput("MISSING.TXT");
  SwitchCommandFile(f.s);
  EXPECT_EQ(f.s.inputChannel, kCommandFileChannel);
  std::string line;
  EXPECT_TRUE(f.s.channels.ReadLine(kCommandFileChannel, &line));
  EXPECT_EQ(line, "DISC RATE 5");
}

TEST(CommandFiles, ShowCommandsLeavesAForeignComDatAlone) {
  Fixture f;
  f.env.SetFile("COM.DAT", "USER DATA\n");
  ASSERT_TRUE(f.s.channels.Open(kCommandLogChannel, "COM.$$$", OpenStatus::kReuse));
  for (int round = 0; round < 2; ++round) {
    ShowCommands(f.s);
    EXPECT_TRUE(f.s.channels.IsOpen(kCommandLogChannel));
    EXPECT_EQ(f.s.channels.Name(kCommandLogChannel), "COM.$$$");
    EXPECT_FALSE(f.s.commandLogIsComDat);
  }
  EXPECT_EQ(f.env.FileContent("COM.DAT"), "USER DATA\n");
}

TEST(CommandFiles, ShowCommandsStartsTheLogAgainEachTime) {
  Fixture f;
  ASSERT_TRUE(f.s.channels.Open(kCommandLogChannel, "COM.$$$", OpenStatus::kReuse));
  f.s.channels.Write(kCommandLogChannel, Records{{" FIRST"}, false});
  ShowCommands(f.s);
  EXPECT_FALSE(f.env.HasFile("COM.$$$"));
  EXPECT_TRUE(f.s.commandLogIsComDat);
  f.s.channels.Write(kCommandLogChannel, Records{{" SECOND"}, false});
  ShowCommands(f.s);
  f.s.channels.Write(kCommandLogChannel, Records{{" THIRD"}, false});
  ShowCommands(f.s);
  EXPECT_EQ(f.s.channels.Name(kCommandLogChannel), "COM.DAT");
  const std::string blanks(75, ' ');
  EXPECT_EQ(f.env.output(), "FIRST" + blanks + "\nSECOND" + std::string(74, ' ') + "\nTHIRD" +
                                blanks + "\n");
}

}  // namespace
}  // namespace qor
