#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "base/env.h"
#include "base/line_editor.h"

extern char** environ;

namespace qor {
namespace {

// The signal handlers reach the one Env's record through this; it is set
// once, by the first PosixEnv, and only ever read by the handlers.
SignalState* g_signalState = nullptr;

extern "C" void RecordSignal(int signal) {
  if (g_signalState != nullptr) g_signalState->Raise(signal);
}

// SIGINT, SIGTERM and SIGHUP only set the record. No SA_RESTART: a wait for
// input ends at once, so the program can act on the signal. A reader that
// goes away (a closed pipe) must not kill the run: the files still get
// closed and the scratch files deleted.
void InstallSignalHandlers(SignalState* state) {
  if (g_signalState != nullptr) return;
  g_signalState = state;
  struct sigaction action = {};
  action.sa_handler = &RecordSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// Collects one line from a stream of bytes: the newline ends it, a carriage
// return right before the newline is dropped, and bytes beyond the longest
// record are dropped as they come.
class LineCollector {
 public:
  explicit LineCollector(std::string* line) : line_(line) { line_->clear(); }
  void Add(char c) {
    lastWasReturn_ = c == '\r';
    if (line_->size() < File::kMaxLineBytes) {
      line_->push_back(c);
      lastKept_ = true;
    } else {
      lastKept_ = false;
    }
  }
  void End() {
    if (lastWasReturn_ && lastKept_) line_->pop_back();
  }

 private:
  std::string* line_;
  bool lastWasReturn_ = false;
  bool lastKept_ = false;
};

bool ReadStreamLine(std::FILE* f, std::string* line) {
  LineCollector collector(line);
  int c;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    collector.Add(static_cast<char>(c));
  }
  if (!any) return false;
  collector.End();
  return true;
}

bool WriteAll(int fd, const char* p, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class PosixFile final : public File {
 public:
  // tempName non-empty: the file is written under tempName and renamed to
  // finalName at Close.
  PosixFile(std::FILE* f, std::string tempName = {}, std::string finalName = {})
      : f_(f), tempName_(std::move(tempName)), finalName_(std::move(finalName)) {}
  ~PosixFile() override {
    // A replacement abandoned without a Close (an exception unwinding, a
    // signal ending the run) never takes the name.
    if (!tempName_.empty()) {
      Discard();
    } else {
      Close();
    }
  }

  bool ReadLine(std::string* line) override {
    if (f_ == nullptr) return false;
    if (writing_) {
      std::fflush(f_);
      writing_ = false;
    }
    return ReadStreamLine(f_, line);
  }
  bool Write(std::string_view bytes) override {
    if (f_ == nullptr) return false;
    writing_ = true;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
    if (!ok) failed_ = true;
    return ok;
  }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (f_ == nullptr || std::fflush(f_) != 0) return false;
    auto* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = ::pread(fileno(f_), p, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (f_ == nullptr || std::fflush(f_) != 0) return false;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::pwrite(fileno(f_), p, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }
  bool Rewind() override {
    if (f_ == nullptr) return false;
    writing_ = false;
    return std::fseek(f_, 0, SEEK_SET) == 0;
  }
  bool Flush() override {
    const bool ok = f_ != nullptr && std::fflush(f_) == 0 && !std::ferror(f_);
    if (!ok) failed_ = true;
    return ok;
  }
  bool Sync() override {
    if (!Flush()) return false;
    while (::fsync(fileno(f_)) != 0) {
      if (errno == EINTR) continue;
      // A file that cannot be synced (a pipe, a device) has nothing more to
      // wait for.
      if (errno == EINVAL || errno == EROFS) return true;
      failed_ = true;
      return false;
    }
    return true;
  }
  bool Close() override {
    if (f_ == nullptr) return true;
    bool ok = !std::ferror(f_) && !failed_;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (tempName_.empty()) return ok;
    if (ok) ok = ::rename(tempName_.c_str(), finalName_.c_str()) == 0;
    if (!ok) ::unlink(tempName_.c_str());
    tempName_.clear();
    return ok;
  }
  bool Discard() override {
    if (tempName_.empty()) return false;
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
    ::unlink(tempName_.c_str());
    tempName_.clear();
    return true;
  }
  bool Replaces() const override { return !tempName_.empty(); }

 private:
  std::FILE* f_;
  std::string tempName_;
  std::string finalName_;
  bool writing_ = false;
  bool failed_ = false;
};

std::unique_ptr<File> WrapDescriptor(int fd, const char* mode, std::string* error,
                                     std::string tempName = {}, std::string finalName = {}) {
  std::FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    if (!tempName.empty()) ::unlink(tempName.c_str());
    return nullptr;
  }
  return std::make_unique<PosixFile>(f, std::move(tempName), std::move(finalName));
}

// Opens a scratch file without ever following a link. Whatever is under the
// name and is not a plain file with that one name is removed first (the
// entry itself, never what it names); a directory is refused.
int OpenScratch(const std::string& name, bool fresh, std::string* error) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        *error = "is a directory";
        return -1;
      }
      if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
          *error = std::strerror(errno);
          return -1;
        }
        continue;
      }
      const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP) continue;  // changed under us
        *error = std::strerror(errno);
        return -1;
      }
      struct stat opened;
      if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino ||
          opened.st_dev != st.st_dev || opened.st_nlink > 1) {
        ::close(fd);
        continue;
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      if (fresh && ::ftruncate(fd, 0) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        return -1;
      }
      return fd;
    }
    if (errno != ENOENT) {
      *error = std::strerror(errno);
      return -1;
    }
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      *error = std::strerror(errno);
      return -1;
    }
  }
  *error = "keeps changing under the program";
  return -1;
}

class PosixFolderLock final : public FolderLock {
 public:
  PosixFolderLock(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFolderLock() override {
    // Removed while still held, so a run that waits on the old file sees
    // that it is gone and takes a new one.
    ::unlink(name_.c_str());
    ::close(fd_);
  }

 private:
  int fd_;
  std::string name_;
};

constexpr char kLockFileName[] = "LOCK.$$$";

// Standard input read with read(2), so that a signal ends a wait at once,
// and that a line never takes more than the longest record in memory.
class InputReader {
 public:
  enum class Result { kLine, kEnd, kInterrupted };

  Result ReadLine(std::string* line) {
    LineCollector collector(line);
    bool any = false;
    while (true) {
      if (next_ == size_) {
        const ssize_t n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) return Result::kInterrupted;
        if (n <= 0) break;
        next_ = 0;
        size_ = static_cast<std::size_t>(n);
      }
      const char c = buffer_[next_++];
      any = true;
      if (c == '\n') break;
      collector.Add(c);
    }
    if (!any) return Result::kEnd;
    collector.End();
    return Result::kLine;
  }

 private:
  char buffer_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

class PosixEnv final : public Env {
 public:
  PosixEnv() : editor_(NewTerminalLineEditor()) { InstallSignalHandlers(&signals()); }
  ~PosixEnv() override {
    if (editor_ != nullptr) Pass(openLine_);
    FlushOutput();
  }

  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override {
    std::string reason;
    if (error == nullptr) error = &reason;
    if (name.empty() || name.find('\0') != std::string::npos) {
      *error = "no file name";
      return nullptr;
    }
    // Refuse a directory before opening: with O_TRUNC or O_CREAT the open
    // would fail anyway, and a read-only open would succeed and then fail
    // on every read.
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      *error = "is a directory";
      return nullptr;
    }
    if (status == OpenStatus::kScratch || status == OpenStatus::kScratchFresh) {
      const int fd = OpenScratch(name, status == OpenStatus::kScratchFresh, error);
      if (fd < 0) return nullptr;
      return WrapDescriptor(fd, "r+b", error);
    }
    if (status == OpenStatus::kReplace) {
      if (std::unique_ptr<File> f = OpenReplacement(name, error)) return f;
      if (!error->empty()) return nullptr;
      status = OpenStatus::kUnknown;  // not a plain file: written directly
    }
    int flags = 0;
    const char* mode = "r+b";
    switch (status) {
      case OpenStatus::kOld: flags = O_RDONLY; mode = "rb"; break;
      case OpenStatus::kNew: flags = O_RDWR | O_CREAT | O_EXCL; mode = "w+b"; break;
      case OpenStatus::kUnknown: flags = O_RDWR | O_CREAT | O_TRUNC; mode = "w+b"; break;
      case OpenStatus::kReuse: flags = O_RDWR | O_CREAT; mode = "r+b"; break;
      case OpenStatus::kScratch:
      case OpenStatus::kScratchFresh:
      case OpenStatus::kReplace: break;
    }
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
      *error = std::strerror(errno);
      return nullptr;
    }
    return WrapDescriptor(fd, mode, error);
  }

  bool Delete(const std::string& name) override { return ::unlink(name.c_str()) == 0; }

  bool IsDirectory(const std::string& name) override {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // At a terminal with a line editor, the text written since the last newline
  // (the "==>" prompt, a file-name question) is held back and handed to the
  // editor as its prompt, so editing redraws it; otherwise bytes pass as they
  // are. Ctrl-C while a person types drops the line and asks again.
  bool ReadInputLine(std::string* line) override {
    while (true) {
      if (editor_ != nullptr) {
        std::string prompt = openLine_;
        openLine_.clear();
        FlushOutput();
        if (editor_->ReadLine(prompt, line)) return true;
        if (!signals().InterruptPending() || signals().TerminationPending() != 0) return false;
        signals().ClearInterrupt();
        openLine_ = prompt;
        Pass("\n");
        continue;
      }
      FlushOutput();
      switch (input_.ReadLine(line)) {
        case InputReader::Result::kLine: return true;
        case InputReader::Result::kEnd: return false;
        case InputReader::Result::kInterrupted: break;
      }
      if (signals().TerminationPending() != 0) return false;
      if (!signals().InterruptPending()) continue;  // some other signal
      if (!InputIsTerminal()) return false;         // the run ends on it
      signals().ClearInterrupt();
      Pass("\n");
      Pass(openLine_);
    }
  }
  void WriteOutput(std::string_view bytes) override {
    const std::size_t end = bytes.rfind('\n');
    if (editor_ == nullptr) {
      Pass(bytes);
    } else if (end != std::string_view::npos) {
      // The open line reaches the screen as the editor's prompt, or here
      // when a newline ends it first.
      Pass(openLine_);
      Pass(bytes.substr(0, end + 1));
    }
    if (end == std::string_view::npos) {
      openLine_.append(bytes);
    } else {
      openLine_.assign(bytes.substr(end + 1));
    }
  }
  void FlushOutput() override {
    if (!pending_.empty()) {
      WriteAll(STDOUT_FILENO, pending_.data(), pending_.size());
      pending_.clear();
    }
  }
  void WriteError(std::string_view bytes) override {
    WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
  }

  std::unique_ptr<FolderLock> LockWorkingFolder(std::string* error) override {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int fd = ::open(kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0) {
        if (errno == ELOOP) {  // a link under the lock's name: not ours
          ::unlink(kLockFileName);
          continue;
        }
        // A folder where no file can be made holds no scratch files to
        // share either; the run starts and names the first it cannot make.
        if (errno == EACCES || errno == EROFS || errno == ENOENT || errno == EPERM ||
            errno == ENOSPC) {
          return std::make_unique<FolderLock>();
        }
        *error = std::strerror(errno);
        return nullptr;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK ? "another run of qor32 is using it" : std::strerror(errno);
        ::close(fd);
        return nullptr;
      }
      // A run that ended removed the file it held while this one waited
      // for it: take the file that is under the name now.
      struct stat held, named;
      if (::fstat(fd, &held) == 0 && ::lstat(kLockFileName, &named) == 0 &&
          held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
        return std::make_unique<PosixFolderLock>(fd, kLockFileName);
      }
      ::close(fd);
    }
    *error = "its lock file keeps changing";
    return nullptr;
  }

  std::string WorkingFolder() override {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
  }

  // share/qor32/ beside the bin/ folder the program was installed in.
  std::string DataFolder() override {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    const std::string exe(path, static_cast<std::size_t>(n));
    return DirectoryOf(DirectoryOf(exe)) + "/share/qor32/";
  }

  bool InputIsTerminal() override { return ::isatty(STDIN_FILENO) != 0; }
  bool ErrorIsTerminal() override { return ::isatty(STDERR_FILENO) != 0; }
  bool OutputIsUtf8Terminal() override {
    if (::isatty(STDOUT_FILENO) == 0) return false;
    // The first of these that is set names the character set, as the C
    // library's locale would take it.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      std::string text(value);
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
    }
    return false;
  }

  std::string Variable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
  }

  bool RunWithInput(const std::string& program, const std::string& file) override {
    FlushOutput();
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string base = BaseOf(program);
    char* argv[] = {const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string MakeTemporaryFile(std::string* error) override {
    std::string dir = Variable("TMPDIR");
    if (dir.empty() || dir.front() != '/') dir = "/tmp";
    std::string name = dir + "/qor32-printout-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
      if (error) *error = std::strerror(errno);
      return std::string();
    }
    ::close(fd);
    return name;
  }

  bool IsExecutableFile(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  }

  // Local time; with SOURCE_DATE_EPOCH set to a count of seconds (the
  // reproducible-builds convention), that moment in UTC instead, so that
  // a run can be repeated to the byte.
  CalendarTime Now() override {
    std::time_t now = std::time(nullptr);
    bool utc = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
      char* end = nullptr;
      errno = 0;
      const long long seconds = std::strtoll(epoch, &end, 10);
      if (errno == 0 && *end == '\0' && seconds >= 0 && seconds <= 253402300799LL) {
        now = static_cast<std::time_t>(seconds);
        utc = true;
      }
    }
    struct tm parts {};
    if ((utc ? ::gmtime_r(&now, &parts) : ::localtime_r(&now, &parts)) == nullptr) {
      return CalendarTime();
    }
    CalendarTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.utcOffsetMinutes = utc ? 0 : static_cast<std::int32_t>(parts.tm_gmtoff / 60);
    return t;
  }

 private:
  // A new file beside the one the name leads to (through links), with that
  // file's permissions. nullptr with an empty *error when the name is not a
  // plain file, to be written directly.
  std::unique_ptr<File> OpenReplacement(const std::string& name, std::string* error) {
    error->clear();
    std::string target = name;
    struct stat st;
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return nullptr;
    struct stat link;
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (!exists || ::realpath(name.c_str(), resolved) == nullptr) return nullptr;
      target = resolved;
    }
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseOf(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, ".%ld.%08x", static_cast<long>(::getpid()),
                    static_cast<unsigned>(random_()));
      const std::string temp = dir + "/." + base + suffix;
      const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        // No room for a file beside it (a folder that cannot be written in,
        // though the file can): written directly, as before.
        return nullptr;
      }
      if (exists) ::fchmod(fd, st.st_mode & 07777);
      return WrapDescriptor(fd, "w+b", error, temp, target);
    }
    return nullptr;
  }

  void Pass(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= 8192) FlushOutput();
  }

  std::unique_ptr<LineEditor> editor_;  // nullptr: plain reading
  InputReader input_;
  std::string pending_;    // standard output not yet written
  // What was written since the last newline: shown again after Ctrl-C,
  // and held back as the editor's prompt when there is an editor.
  std::string openLine_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace

std::unique_ptr<Env> NewPosixEnv() { return std::make_unique<PosixEnv>(); }

}  // namespace qor
