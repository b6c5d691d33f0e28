// SEND OUTP DISK and SAVE open their file as a new one: a refused name
// (an existing file, a directory, one that cannot be made) changes neither
// the routing nor any file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/channels.h"
#include "base/output_routing.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "test_session.h"

namespace qor {
namespace {

struct Fixture : TestSession {
  // A SEND OUTP line whose only argument is the given word.
  void SendOutputTo(const char* word) {
    s.tokens.tokenCount = 3;
    s.tokens.firstArgument = 3;
    s.tokens.token(3).numeric = false;
    s.tokens.token(3).word = Word(word);
    SendOutput(s);
  }
};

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
  EXPECT_EQ(f.s.saveFileName, "U.TXT");
}

}  // namespace
}  // namespace qor
