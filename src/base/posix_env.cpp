#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

#include "base/env.h"
#include "base/line_editor.h"

extern char** environ;

namespace qor {

const SteadyClock& SystemSteadyClock() {
  class System : public SteadyClock {
   public:
    double Seconds() const override {
      return std::chrono::duration<double>(
                 std::chrono::steady_clock::now().time_since_epoch()).count();
    }
  };
  static const System clock;
  return clock;
}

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
  // A file-size limit (ulimit -f) makes the write fail with EFBIG, as a full
  // disk does, instead of killing the run with its files open.
  std::signal(SIGXFSZ, SIG_IGN);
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

// The way from the installed program's folder to its data folder.
#ifdef QOR_DATA_FROM_BIN
const char kDataFromBin[] = QOR_DATA_FROM_BIN;
#else
const char kDataFromBin[] = "../share/qor32";
#endif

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

bool SyncDescriptor(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // A file that cannot be synced (a pipe, a device) has nothing more to
    // wait for.
    return errno == EINVAL || errno == EROFS;
  }
  return true;
}

// The new files of kReplace that have a name: ".NAME.qor32tmp.PID.HOST.RANDOM"
// (env.h). NAME is cut so that the whole stays within a name's length.
constexpr std::string_view kTemporaryMarker = ".qor32tmp.";
constexpr std::size_t kTemporaryBaseBytes = 200;

// The host's mark in the names: a process number names a process of this
// host only, so a run never judges the temporaries of another host's runs
// in a shared folder.
std::uint32_t HostMark() {
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof host - 1);
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* p = host; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return hash;
}

std::string TemporaryName(const std::string& base, std::uint32_t host, std::uint32_t random) {
  char tail[64];
  std::snprintf(tail, sizeof tail, "%ld.%08x.%08x", static_cast<long>(::getpid()),
                static_cast<unsigned>(host), static_cast<unsigned>(random));
  return "." + base.substr(0, kTemporaryBaseBytes) + std::string(kTemporaryMarker) + tail;
}

bool IsHexMark(std::string_view text) {
  if (text.size() != 8) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The process that made a temporary of this host named as TemporaryName()
// names them; 0 for any other name.
pid_t TemporaryMaker(std::string_view name, std::uint32_t host) {
  const std::size_t marker = name.rfind(kTemporaryMarker);
  if (name.size() < 2 || name[0] != '.' || marker == std::string_view::npos || marker < 2) return 0;
  std::string_view rest = name.substr(marker + kTemporaryMarker.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 9 || rest[0] == '0') return 0;
  long pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  rest.remove_prefix(dot + 1);
  char mark[16];
  std::snprintf(mark, sizeof mark, "%08x", static_cast<unsigned>(host));
  if (rest.size() != 17 || rest.substr(0, 8) != mark || rest[8] != '.' ||
      !IsHexMark(rest.substr(9))) {
    return 0;
  }
  return static_cast<pid_t>(pid);
}

// Removes from the folder the temporaries of runs of this host that are no
// longer alive. Only a plain file of one name, made by this user, under a
// name of the pattern, whose process is gone, is ours to remove: a live or
// unknown process, a link, a folder or a file of another user stays.
void RemoveStaleTemporaries(int folder, std::uint32_t host) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t maker = TemporaryMaker(entry->d_name, host);
    if (maker <= 0 || maker == self) continue;
    if (::kill(maker, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

// How a new file of kReplace is made in the target's folder and takes the
// target's name there.
struct NewFileBeside {
  int folder = -1;     // the target's folder, open for the whole life
  std::string base;    // the target's name in it
  std::string temp;    // the new file's own name there; empty while it has none
  bool unnamed = false;  // made with O_TMPFILE: linked at the end
  std::uint32_t host = 0;
};

class PosixFile final : public File {
 public:
  explicit PosixFile(std::FILE* f) : f_(f) {}
  PosixFile(std::FILE* f, NewFileBeside beside)
      : f_(f), beside_(std::move(beside)), state_(State::kWriting) {}
  ~PosixFile() override {
    // A replacement abandoned without a Close (an exception unwinding, a
    // signal ending the run) never takes the name.
    if (Replaces()) {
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
    if (!SyncDescriptor(fileno(f_))) {
      failed_ = true;
      return false;
    }
    return true;
  }
  bool Close() override {
    if (Replaces()) {
      if (!Prepare() || !TakeName()) {
        Discard();
        return false;
      }
      // The folder's new entry reaches the disk too.
      DropOldFile();
      SyncDescriptor(beside_.folder);
      End();
      return true;
    }
    if (f_ == nullptr) return true;
    bool ok = !std::ferror(f_) && !failed_;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
  }
  bool Discard() override {
    if (!Replaces()) return false;
    if (state_ == State::kNamed) {
      PutBack();
    } else if (!beside_.temp.empty()) {
      ::unlinkat(beside_.folder, beside_.temp.c_str(), 0);
    }
    End();
    return true;
  }
  bool Replaces() const override { return state_ != State::kPlain && state_ != State::kDone; }

  bool Prepare() override {
    if (state_ != State::kWriting) return Replaces();
    if (!Flush() || failed_ || !SyncDescriptor(fileno(f_))) {
      failed_ = true;
      return false;
    }
    state_ = State::kWaiting;
    return true;
  }

  void DropOldFile() override {
    if (state_ != State::kNamed) return;
    if (!beside_.temp.empty()) ::unlinkat(beside_.folder, beside_.temp.c_str(), 0);
    beside_.temp.clear();
    createdName_ = false;
  }

  bool TakeName() override {
    if (state_ == State::kNamed) return true;
    if (state_ != State::kWaiting) return false;
    const int folder = beside_.folder;
    const char* base = beside_.base.c_str();
    struct stat there;
    const bool exists = ::fstatat(folder, base, &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    // Something else took the name meanwhile (a folder, a link): left alone.
    if (exists && !S_ISREG(there.st_mode)) return false;
    if (beside_.unnamed) {
      if (!exists && Link(beside_.base)) {
        createdName_ = true;
        state_ = State::kNamed;
        return true;
      }
      if (!exists && errno != EEXIST) return false;
      if (!LinkUnderTemporaryName()) return false;
      if (!exists) return TakeName();  // the name was taken meanwhile: see what it is
    }
    const char* temp = beside_.temp.c_str();
    if (exists) {
      // Exchanged, the old file stays under the temporary name until the
      // close drops it or a discard puts it back.
      if (::renameat2(folder, temp, folder, base, RENAME_EXCHANGE) == 0) {
        state_ = State::kNamed;
        return true;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
      // A file system that cannot exchange: replaced with no way back.
      if (::renameat(folder, temp, folder, base) != 0) return false;
      beside_.temp.clear();
      state_ = State::kNamed;
      return true;
    }
    if (::renameat2(folder, temp, folder, base, RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
      if (::renameat(folder, temp, folder, base) != 0) return false;
    }
    beside_.temp.clear();
    createdName_ = true;
    state_ = State::kNamed;
    return true;
  }

 private:
  enum class State { kPlain, kWriting, kWaiting, kNamed, kDone };

  // Gives the unnamed file a name in its folder; false (errno set) when it
  // cannot have that one.
  bool Link(const std::string& name) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fileno(f_));
    if (::linkat(AT_FDCWD, path, beside_.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(fileno(f_), "", beside_.folder, name.c_str(), AT_EMPTY_PATH) == 0;
  }
  bool LinkUnderTemporaryName() {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = TemporaryName(beside_.base, beside_.host, random());
      if (Link(name)) {
        beside_.temp = name;
        beside_.unnamed = false;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Undoes TakeName(): the old file back under the name, or the name gone
  // again when there was none. A file system that could not exchange leaves
  // the new file.
  void PutBack() {
    const int folder = beside_.folder;
    const char* base = beside_.base.c_str();
    if (!beside_.temp.empty()) {
      if (::renameat2(folder, beside_.temp.c_str(), folder, base, RENAME_EXCHANGE) == 0) {
        ::unlinkat(folder, beside_.temp.c_str(), 0);
        beside_.temp.clear();
      }
      return;
    }
    if (!createdName_) return;
    // Only the file this one made goes, not one that took the name since.
    struct stat mine, there;
    if (::fstat(fileno(f_), &mine) == 0 &&
        ::fstatat(folder, base, &there, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == there.st_ino &&
        mine.st_dev == there.st_dev) {
      ::unlinkat(folder, base, 0);
    }
  }

  void End() {
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
    if (beside_.folder >= 0) ::close(beside_.folder);
    beside_.folder = -1;
    state_ = State::kDone;
  }

  std::FILE* f_;
  NewFileBeside beside_;
  State state_ = State::kPlain;
  bool createdName_ = false;  // the name did not exist before TakeName()
  bool writing_ = false;
  bool failed_ = false;
};

std::unique_ptr<File> WrapDescriptor(int fd, const char* mode, std::string* error) {
  std::FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(f);
}

// Follows the links of a name to the file they lead to, which need not
// exist yet (a link that names a missing file makes that file).
bool FollowLinks(const std::string& name, std::string* target, std::string* error) {
  std::string path = name;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) {
      *error = std::strerror(errno);
      return false;
    }
    const std::string to(link, static_cast<std::size_t>(n));
    path = to.front() == '/' ? to : DirectoryOf(path) + "/" + to;
  }
  *error = std::strerror(ELOOP);
  return false;
}

// The reason given when no new file can be made in the target's folder.
std::string NoNewFileReason(int error) {
  const std::string text = std::strerror(error);
  switch (error) {
    case EACCES: case EPERM: case EROFS: case ENOSPC: case EDQUOT:
      return "cannot make a new file in its folder (" + text + ")";
    default: return text;
  }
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

  // A SIGTERM or SIGHUP already in the record ends the wait before it
  // begins (kInterrupted).
  Result ReadLine(std::string* line, const SignalState& signals) {
    LineCollector collector(line);
    bool any = false;
    while (true) {
      if (next_ == size_) {
        if (!WaitForInput(signals)) return Result::kInterrupted;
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
  // A signal that comes after the record was last looked at but before
  // read(2) begins would not end the wait: the signals are blocked while
  // the record is looked at, and unblocked only inside ppoll, which a
  // signal pending then ends at once. False when the wait ended on one.
  static bool WaitForInput(const SignalState& signals) {
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    if (::pthread_sigmask(SIG_BLOCK, &ending, &old) != 0) return true;
    bool ready = signals.TerminationPending() == 0;
    if (ready) {
      pollfd input = {STDIN_FILENO, POLLIN, 0};
      ready = ::ppoll(&input, 1, nullptr, &old) >= 0 || errno != EINTR;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ready;
  }

  char buffer_[4096];
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

class PosixEnv final : public Env {
 public:
  explicit PosixEnv(const PosixEnvOptions& options)
      : editor_(NewTerminalLineEditor()),
        // An unnamed file is given its name through /proc/self/fd.
        unnamedNewFiles_(options.unnamedNewFiles && ::access("/proc/self/fd", X_OK) == 0),
        host_(HostMark()) {
    InstallSignalHandlers(&signals());
  }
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
      status = OpenStatus::kUnknown;  // a device or a pipe: written directly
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
      switch (input_.ReadLine(line, signals())) {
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
        RemoveStaleTemporaries(AT_FDCWD, host_);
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

  // The data folder of the installed tree the program runs from: the build
  // names the way to it from the folder of the program (../share/qor32 in
  // the usual layout), followed here name by name.
  std::string DataFolder() override {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string folder = DirectoryOf(std::string(path, static_cast<std::size_t>(n)));
    const std::string way = kDataFromBin;
    std::size_t begin = 0;
    while (begin <= way.size()) {
      std::size_t end = way.find('/', begin);
      if (end == std::string::npos) end = way.size();
      const std::string name = way.substr(begin, end - begin);
      if (name == "..") {
        folder = DirectoryOf(folder);
      } else if (!name.empty() && name != ".") {
        folder += (folder == "/" ? "" : "/") + name;
      }
      begin = end + 1;
    }
    return folder == "/" ? folder : folder + "/";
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
  // The CPU affinity mask, else the processors on line.
  int UsableCores() override {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
  }


  bool RunWithInput(const std::string& program, const std::string& file) override {
    FlushOutput();
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The spooler gets the file-size limit's signal as any program does:
    // only this one ignores it.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return false;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string base = BaseOf(program);
    char* argv[] = {const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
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
  // A new file in the folder of the file the name leads to (through links),
  // with that file's mode and, as far as the user may give them, its owner
  // and group. nullptr with an empty *error when the name is a device or a
  // pipe, to be written directly; with the reason when no new file can be
  // made there or the file may not be written.
  std::unique_ptr<File> OpenReplacement(const std::string& name, std::string* error) {
    error->clear();
    std::string target;
    if (!FollowLinks(name, &target, error)) return nullptr;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
      *error = std::strerror(errno);
      return nullptr;
    }
    if (exists && S_ISDIR(st.st_mode)) {
      *error = "is a directory";
      return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) return nullptr;
    NewFileBeside beside;
    beside.base = BaseOf(target);
    beside.host = host_;
    if (beside.base.empty() || beside.base == "." || beside.base == "..") {
      *error = std::strerror(EISDIR);
      return nullptr;
    }
    // A file the user may not write is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      *error = std::strerror(errno);
      return nullptr;
    }
    const std::string dir = DirectoryOf(target);
    beside.folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (beside.folder < 0 && errno == EACCES) {
      // A folder that may be written but not listed.
      beside.folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (beside.folder < 0) {
      *error = std::strerror(errno);
      return nullptr;
    }
    RemoveStaleTemporaries(beside.folder, host_);
    // Readable by no one else until it has the old file's mode.
    const mode_t mode = exists ? 0600 : 0666;
    int fd = -1;
    if (unnamedNewFiles_) {
      fd = ::openat(beside.folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
      beside.unnamed = fd >= 0;
    }
    if (fd < 0 && (!unnamedNewFiles_ || errno == EOPNOTSUPP || errno == EISDIR ||
                   errno == EINVAL)) {
      for (int attempt = 0; attempt < 16; ++attempt) {
        beside.temp = TemporaryName(beside.base, host_, static_cast<std::uint32_t>(random_()));
        fd = ::openat(beside.folder, beside.temp.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) break;
      }
      if (fd < 0) beside.temp.clear();
    }
    if (fd < 0) {
      *error = NoNewFileReason(errno);
      ::close(beside.folder);
      return nullptr;
    }
    if (exists) {
      // The mode after the owner: a change of owner clears the set-id bits.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0 &&
          ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Neither may be given: the new file is the user's, in the user's group.
      }
      ::fchmod(fd, st.st_mode & 07777);
    }
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) {
      *error = std::strerror(errno);
      ::close(fd);
      if (!beside.temp.empty()) ::unlinkat(beside.folder, beside.temp.c_str(), 0);
      ::close(beside.folder);
      return nullptr;
    }
    return std::make_unique<PosixFile>(f, std::move(beside));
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
  const bool unnamedNewFiles_;
  const std::uint32_t host_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace

std::unique_ptr<Env> NewPosixEnv(const PosixEnvOptions& options) {
  return std::make_unique<PosixEnv>(options);
}

}  // namespace qor
