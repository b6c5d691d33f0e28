// Command files, the help file and the command log: a refused name leaves
// the file being read alone, and SHOW COMM restarts the log without ever
// touching a COM.DAT that the log did not make.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/channels.h"
#include "base/session.h"
#include "interpreter/command_files.h"
#include "problem/problem_data.h"
#include "test_session.h"

namespace qor {
namespace {

using Fixture = TestSession;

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
  // The first log stays behind; the log goes on in COM.DAT.
  EXPECT_TRUE(f.env.HasFile("COM.$$$"));
  EXPECT_TRUE(f.s.commandLogIsComDat);
  f.s.channels.Write(kCommandLogChannel, Records{{" SECOND"}, false});
  ShowCommands(f.s);
  f.s.channels.Write(kCommandLogChannel, Records{{" THIRD"}, false});
  ShowCommands(f.s);
  EXPECT_EQ(f.s.channels.Name(kCommandLogChannel), "COM.DAT");
  // Each logged record shows as its 80 columns: the log's own leading blank
  // and 79 columns of the line.
  auto shown = [](std::string text) { return text + std::string(80 - text.size(), ' ') + "\n"; };
  EXPECT_EQ(f.env.output(), shown(" FIRST") + shown(" SECOND") + shown(" THIRD"));
}

TEST(CommandFiles, HelpFileThatCannotBeReadEndsTheListing) {
  Fixture f;
  f.env.FailOpen("QORHELP.DAT");
  ShowHelp(f.s);
  EXPECT_EQ(f.env.output(), "\n*** Error: File QORHELP.DAT not found ***\n\n");

  Fixture g;
  g.env.SetFile("QORHELP.DAT", "LINE 1\nLINE 2\n");
  g.env.FailReads("QORHELP.DAT");
  ShowHelp(g.s);
  EXPECT_EQ(g.env.output(), "");
  EXPECT_FALSE(g.s.channels.IsOpen(kHelpFileChannel));
}

}  // namespace
}  // namespace qor
