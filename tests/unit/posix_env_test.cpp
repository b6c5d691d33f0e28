// The real environment's file handling: bounded line reads, scratch files
// that never follow links, files replaced whole (and in groups), and the
// folder lock. Each test works in a fresh temporary folder of its own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/channels.h"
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

  // The hidden names in the folder that carry the temporaries' marker.
  static std::vector<std::string> Temporaries(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.find(".qor32tmp.") != std::string::npos) names.push_back(name);
    }
    return names;
  }
  // Runs body in a child process and returns its exit status (-1 when it
  // did not exit). As root, who may write anything, the child runs as the
  // user nobody; false in *ran when that user is missing.
  int InChild(bool asNobody, const std::function<int()>& body, bool* ran = nullptr) {
    if (ran) *ran = true;
    const passwd* nobody = getpwnam("nobody");
    if (asNobody && geteuid() == 0 && nobody == nullptr) {
      if (ran) *ran = false;
      return 0;
    }
    chmod(dir_.c_str(), 0755);
    const pid_t pid = fork();
    if (pid == 0) {
      if (asNobody && geteuid() == 0 &&
          (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) {
        _exit(99);
      }
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Makes the name the user nobody's when this test runs as root.
  static void GiveToNobody(const std::string& name) {
    if (geteuid() != 0) return;
    if (const passwd* nobody = getpwnam("nobody")) {
      EXPECT_EQ(chown(name.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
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

TEST_F(PosixEnvTest, NewFileHasNoNameWhileItIsWritten) {
  Put("OUT.CSV", "old");
  std::unique_ptr<File> f = env_->Open("OUT.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Write("new"));
  // Where the file system has no unnamed files, one hidden file beside it.
  const std::vector<std::string> beside = Temporaries();
  EXPECT_EQ(Entries(), 1 + static_cast<int>(beside.size()));
  EXPECT_LE(beside.size(), 1u);
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(Get("OUT.CSV"), "new");
  EXPECT_EQ(Entries(), 1);

  // A new name, and a link that names a file not there yet: made whole.
  fs::create_directory("real");
  fs::create_symlink("real/made.csv", "dangling.csv");
  for (const char* name : {"NEW.CSV", "dangling.csv"}) {
    f = env_->Open(name, OpenStatus::kReplace, nullptr);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->Replaces());
    ASSERT_TRUE(f->Write(name));
    EXPECT_TRUE(f->Close());
  }
  EXPECT_EQ(Get("NEW.CSV"), "NEW.CSV");
  EXPECT_TRUE(fs::is_symlink("dangling.csv"));
  EXPECT_EQ(Get("real/made.csv"), "dangling.csv");
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_TRUE(Temporaries("real").empty());
}

// Where no new file can be made beside it, or the file itself may not be
// written, the old file stays: nothing is written in its place.
TEST_F(PosixEnvTest, FileThatCannotBeReplacedIsLeftAsItWas) {
  fs::create_directory("shut");
  Put("shut/W.TXT", "old");
  chmod("shut/W.TXT", 0666);
  chmod("shut", 0555);
  Put("R.TXT", "read only");
  chmod("R.TXT", 0444);
  GiveToNobody("R.TXT");
  bool ran = false;
  const int status = InChild(/*asNobody=*/true, [] {
    std::unique_ptr<Env> env = NewPosixEnv();
    int fault = 0;
    std::string error;
    if (env->Open("shut/W.TXT", OpenStatus::kReplace, &error) != nullptr) fault |= 1;
    if (error != "cannot make a new file in its folder (Permission denied)") fault |= 2;
    error.clear();
    if (env->Open("R.TXT", OpenStatus::kReplace, &error) != nullptr) fault |= 4;
    if (error != "Permission denied") fault |= 8;
    return fault;
  }, &ran);
  if (!ran) GTEST_SKIP() << "running as root and there is no user nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Get("shut/W.TXT"), "old");
  EXPECT_EQ(Get("R.TXT"), "read only");
  EXPECT_EQ(Entries(), 2);
  EXPECT_TRUE(Temporaries("shut").empty());
  chmod("shut", 0755);
}

TEST_F(PosixEnvTest, ReplacedFileKeepsModeAndOwner) {
  Put("OWNED.TXT", "old");
  chmod("OWNED.TXT", 0640);
  GiveToNobody("OWNED.TXT");
  struct stat before;
  ASSERT_EQ(stat("OWNED.TXT", &before), 0);
  std::unique_ptr<File> f = env_->Open("OWNED.TXT", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Write("new"));
  ASSERT_TRUE(f->Close());
  struct stat after;
  ASSERT_EQ(stat("OWNED.TXT", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// A file-size limit fails the write as a full disk does; the run goes on
// and the old file stays.
TEST_F(PosixEnvTest, FileSizeLimitFailsTheWrite) {
  Put("BIG.CSV", "old");
  const int status = InChild(/*asNobody=*/false, [] {
    const rlimit limit = {4096, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    std::unique_ptr<Env> env = NewPosixEnv();
    std::unique_ptr<File> f = env->Open("BIG.CSV", OpenStatus::kReplace, nullptr);
    if (f == nullptr) return 2;
    const std::string line(100, 'x');
    for (int i = 0; i < 100; ++i) f->Write(line);
    return f->Close() ? 3 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Get("BIG.CSV"), "old");
  EXPECT_EQ(Entries(), 1);
}

// On a file system without unnamed files the new file is a hidden file
// named with its run's process. Those of runs no longer alive go at the next
// replacement in their folder and when a run takes the folder; anything
// else that looks like one stays.
TEST_F(PosixEnvTest, TemporariesOfDeadRunsAreRemoved) {
  PosixEnvOptions named;
  named.unnamedNewFiles = false;
  std::unique_ptr<Env> env = NewPosixEnv(named);
  Put("OUT.CSV", "old");
  // A run killed while it writes.
  auto killedWriter = [&] {
    return InChild(/*asNobody=*/false, [&] {
      std::unique_ptr<File> f = env->Open("OUT.CSV", OpenStatus::kReplace, nullptr);
      if (f == nullptr || !f->Write("half")) return 1;
      f->Flush();
      raise(SIGKILL);
      return 2;
    });
  };
  EXPECT_EQ(killedWriter(), -1);
  std::vector<std::string> left = Temporaries();
  ASSERT_EQ(left.size(), 1u);
  const std::string dead = left[0];
  EXPECT_EQ(dead.rfind(".OUT.CSV.qor32tmp.", 0), 0u) << dead;
  EXPECT_EQ(Get(dead), "half");
  EXPECT_EQ(Get("OUT.CSV"), "old");

  // Names like it that are not a dead run's plain file of this user.
  const std::size_t pidAt = dead.find(".qor32tmp.") + 10;
  const std::size_t pidEnd = dead.find('.', pidAt);
  const std::string alive = dead.substr(0, pidAt) + "1" + dead.substr(pidEnd);
  std::string otherHost = dead;
  otherHost[pidEnd + 1] = otherHost[pidEnd + 1] == '0' ? '1' : '0';
  const std::vector<std::string> kept = {
      alive, otherHost, dead.substr(1), dead + ".bak", dead.substr(0, pidEnd) + "x" +
      dead.substr(pidEnd)};
  for (const std::string& name : kept) Put(name, "not ours");
  fs::rename(dead, "stale");
  const std::string asLink = dead, asFolder = ".B" + dead.substr(dead.find(".qor32tmp."));
  fs::create_symlink("stale", asLink);
  fs::create_directory(asFolder);
  std::string otherUser;
  if (geteuid() == 0 && getpwnam("nobody") != nullptr) {
    otherUser = ".C" + dead.substr(dead.find(".qor32tmp."));
    Put(otherUser, "nobody's");
    GiveToNobody(otherUser);
  }
  std::unique_ptr<File> f = env->Open("OTHER.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Close());
  for (const std::string& name : kept) EXPECT_EQ(Get(name), "not ours") << name;
  EXPECT_TRUE(fs::is_symlink(asLink));
  EXPECT_TRUE(fs::is_directory(asFolder));
  if (!otherUser.empty()) {
    EXPECT_EQ(Get(otherUser), "nobody's");
  }
  fs::remove(asLink);
  fs::remove(asFolder);

  // The dead run's own file goes: at the next replacement in its folder
  // (here a folder below), and when a run takes the working folder.
  fs::create_directory("sub");
  fs::current_path("sub");
  Put("OUT.CSV", "old");
  EXPECT_EQ(killedWriter(), -1);
  left = Temporaries();
  ASSERT_EQ(left.size(), 1u);
  fs::current_path("..");
  f = env->Open("sub/OTHER.CSV", OpenStatus::kReplace, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(fs::exists("sub/" + left[0]));
  EXPECT_TRUE(f->Close());
  EXPECT_TRUE(Temporaries("sub").empty());
  EXPECT_EQ(killedWriter(), -1);
  ASSERT_EQ(Temporaries().size(), kept.size() + 1 + (otherUser.empty() ? 0 : 1));
  std::string error;
  std::unique_ptr<FolderLock> lock = env->LockWorkingFolder(&error);
  ASSERT_NE(lock, nullptr) << error;
  EXPECT_EQ(Temporaries().size(), kept.size() + (otherUser.empty() ? 0 : 1));
  for (const std::string& name : kept) EXPECT_EQ(Get(name), "not ours") << name;
  EXPECT_EQ(Get("OUT.CSV"), "old");
}

// A group of files takes its names together: all, or none when one fails,
// also when it fails only as it takes its name.
TEST_F(PosixEnvTest, GroupWritesAllFilesOrNone) {
  for (bool named : {false, true}) {
    PosixEnvOptions options;
    options.unnamedNewFiles = !named;
    std::unique_ptr<Env> env = NewPosixEnv(options);
    Channels channels(*env);
    const std::vector<std::string> names = {"T_programme.csv", "T_budgets.csv", "T_yearly.csv"};
    auto writeGroup = [&](const std::string& text) {
      channels.BeginGroup();
      for (const std::string& name : names) {
        if (!channels.Open(kExportChannel, name, OpenStatus::kReplace)) return false;
        channels.Write(kExportChannel, Records{{text + " " + name}, false});
        if (!channels.Close(kExportChannel, true)) return false;
      }
      return true;
    };
    for (const std::string& name : names) Put(name, "old\n");
    Put("T_sweep.csv", "old\n");

    // The third cannot be opened: the first two are abandoned.
    fs::remove(names[2]);
    fs::create_directory(names[2]);
    EXPECT_FALSE(writeGroup("new"));
    EXPECT_EQ(channels.GroupNames(), std::vector<std::string>(names.begin(), names.begin() + 2));
    channels.AbandonGroup();
    EXPECT_EQ(Get(names[0]), "old\n");
    EXPECT_EQ(Get(names[1]), "old\n");
    EXPECT_TRUE(fs::is_directory(names[2]));

    // All are whole, but the second name is taken by a folder before the
    // names are given: the first is put back.
    fs::remove(names[2]);
    ASSERT_TRUE(writeGroup("new"));
    fs::remove(names[1]);
    fs::create_directory(names[1]);
    std::string failed;
    EXPECT_FALSE(channels.CommitGroup(&failed));
    EXPECT_EQ(failed, names[1]);
    EXPECT_EQ(Get(names[0]), "old\n");
    EXPECT_FALSE(fs::exists(names[2]));
    fs::remove(names[1]);

    ASSERT_TRUE(writeGroup("new"));
    EXPECT_EQ(Get(names[0]), "old\n");  // until the commit
    EXPECT_TRUE(channels.CommitGroup(&failed));
    for (const std::string& name : names) EXPECT_EQ(Get(name), "new " + name + "\n");
    EXPECT_EQ(Get("T_sweep.csv"), "old\n");
    EXPECT_TRUE(Temporaries().empty()) << Temporaries()[0];
    EXPECT_EQ(Entries(), 4);
  }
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
