// The real environment's file handling: bounded line reads, scratch files
// that never follow links, files replaced whole, and the folder lock. Each
// test works in a fresh temporary folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/env.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

class PosixEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    char dir[] = "/tmp/qor32-env-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder, hidden ones included.
  static int Entries() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++n;
    return n;
  }

  std::unique_ptr<Env> env_ = NewPosixEnv();
  fs::path saved_;
  std::string dir_;
};

TEST_F(PosixEnvTest, LinesAreCutToTheLongestRecord) {
  struct Case {
    std::string bytes;
    std::string line;
  };
  const std::string longest(File::kMaxLineBytes, 'x');
  const Case cases[] = {
      {"short\r\n", "short"},
      {longest + "\r\n", longest},
      {longest.substr(1) + "\r\n", longest.substr(1)},  // the return in the last column
      {longest + std::string(1000000, 'y') + "\n", longest},
      {"a\rb\n", "a\rb"},  // a return inside the line is a byte of it
      {"last", "last"},
  };
  for (const Case& c : cases) {
    const bool ended = c.bytes.back() == '\n';
    Put("f", ended ? c.bytes + "next\n" : c.bytes);
    std::unique_ptr<File> f = env_->Open("f", OpenStatus::kOld, nullptr);
    ASSERT_NE(f, nullptr);
    std::string line;
    ASSERT_TRUE(f->ReadLine(&line));
    EXPECT_EQ(line, c.line) << c.bytes.substr(0, 20);
    EXPECT_EQ(f->ReadLine(&line), ended);
    if (ended) {
      EXPECT_EQ(line, "next");
    }
  }
}

TEST_F(PosixEnvTest, ScratchFilesNeverFollowLinks) {
  Put("target", "precious");
  for (OpenStatus status : {OpenStatus::kScratch, OpenStatus::kScratchFresh}) {
    fs::create_symlink("target", "S.$$$");
    std::unique_ptr<File> f = env_->Open("S.$$$", status, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Write("scratch"));
    f->Close();
    EXPECT_EQ(Get("target"), "precious");
    EXPECT_FALSE(fs::is_symlink("S.$$$"));
    EXPECT_EQ(Get("S.$$$"), "scratch");
    fs::remove("S.$$$");

    // A second name of the user's file is not the scratch file either.
    fs::create_hard_link("target", "S.$$$");
    f = env_->Open("S.$$$", status, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Write("scratch"));
    f->Close();
    EXPECT_EQ(Get("target"), "precious");
    fs::remove("S.$$$");
  }
  // A plain scratch file is reused, or emptied.
  Put("S.$$$", "kept");
  std::unique_ptr<File> f = env_->Open("S.$$$", OpenStatus::kScratch, nullptr);
  ASSERT_NE(f, nullptr);
  f->Close();
  EXPECT_EQ(Get("S.$$$"), "kept");
  f = env_->Open("S.$$$", OpenStatus::kScratchFresh, nullptr);
  ASSERT_NE(f, nullptr);
  f->Close();
  EXPECT_EQ(Get("S.$$$"), "");
  // A folder under the name is refused, never removed.
  fs::create_directory("D.$$$");
  std::string error;
  EXPECT_EQ(env_->Open("D.$$$", OpenStatus::kScratch, &error), nullptr);
  EXPECT_EQ(error, "is a directory");
  EXPECT_TRUE(fs::is_directory("D.$$$"));
}

TEST_F(PosixEnvTest, ReplacedFileTakesItsNameOnlyWhenClosed) {
  Put("OUT.CSV", "old");
  chmod("OUT.CSV", 0640);
  std::unique_ptr<File> f = env_->Open("OUT.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Replaces());
  ASSERT_TRUE(f->Write("new"));
  EXPECT_EQ(Get("OUT.CSV"), "old");  // until the close
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(Get("OUT.CSV"), "new");
  struct stat st;
  ASSERT_EQ(stat("OUT.CSV", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1);

  // Abandoned, or dropped without a close: the old file stays, nothing else.
  f = env_->Open("OUT.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_TRUE(f->Write("half"));
  EXPECT_TRUE(f->Discard());
  EXPECT_EQ(Get("OUT.CSV"), "new");
  f = env_->Open("OUT.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_TRUE(f->Write("half"));
  f.reset();
  EXPECT_EQ(Get("OUT.CSV"), "new");
  EXPECT_EQ(Entries(), 1);

  // A link named by the user: the file it names is replaced, the link stays.
  fs::create_directory("real");
  Put("real/data.csv", "old");
  fs::create_symlink("real/data.csv", "link.csv");
  f = env_->Open("link.csv", OpenStatus::kReplace, nullptr);
  ASSERT_TRUE(f->Write("through"));
  EXPECT_TRUE(f->Close());
  EXPECT_TRUE(fs::is_symlink("link.csv"));
  EXPECT_EQ(Get("real/data.csv"), "through");

  // Not a plain file: written directly.
  f = env_->Open("/dev/null", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Replaces());
}

TEST_F(PosixEnvTest, OneHolderOfTheFolderAtATime) {
  std::string error;
  std::unique_ptr<FolderLock> first = env_->LockWorkingFolder(&error);
  ASSERT_NE(first, nullptr) << error;
  std::unique_ptr<FolderLock> second = env_->LockWorkingFolder(&error);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(error, "another run of qor32 is using it");
  first.reset();
  EXPECT_EQ(Entries(), 0);  // the lock file goes with its holder
  second = env_->LockWorkingFolder(&error);
  EXPECT_NE(second, nullptr);
}

}  // namespace
}  // namespace qor
