#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interpreter/env.h"
#include "interpreter/line_editor.h"

namespace qor {
namespace {

// Reads one line from a stream: the newline is dropped, and a carriage return
// before it too, so files made on other systems read the same.
bool ReadStreamLine(std::FILE* f, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(std::FILE* f) : f_(f) {}
  ~PosixFile() override { Close(); }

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
    return std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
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
      if (n <= 0) return false;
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
  bool Flush() override { return f_ != nullptr && std::fflush(f_) == 0 && !std::ferror(f_); }
  bool Close() override {
    if (f_ == nullptr) return true;
    const bool ok = !std::ferror(f_) && std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  std::FILE* f_;
  bool writing_ = false;
};

class PosixEnv final : public Env {
 public:
  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override {
    int flags = 0;
    const char* mode = "r+b";
    switch (status) {
      case OpenStatus::kOld: flags = O_RDONLY; mode = "rb"; break;
      case OpenStatus::kNew: flags = O_RDWR | O_CREAT | O_EXCL; mode = "w+b"; break;
      case OpenStatus::kUnknown: flags = O_RDWR | O_CREAT | O_TRUNC; mode = "w+b"; break;
      case OpenStatus::kReuse: flags = O_RDWR | O_CREAT; mode = "r+b"; break;
    }
    if (name.empty() || name.find('\0') != std::string::npos) {
      if (error) *error = "no file name";
      return nullptr;
    }
    // Refuse a directory before opening: with O_TRUNC or O_CREAT the open
    // would fail anyway, and a read-only open would succeed and then fail
    // on every read.
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (error) *error = "is a directory";
      return nullptr;
    }
    const int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (error) *error = std::strerror(errno);
      return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
      if (error) *error = std::strerror(errno);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(f);
  }

  bool Delete(const std::string& name) override { return ::unlink(name.c_str()) == 0; }

  bool IsDirectory(const std::string& name) override {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // At a terminal with a line editor, the text written since the last newline
  // (the "==>" prompt, a file-name question) is held back and handed to the
  // editor as its prompt, so editing redraws it; otherwise bytes pass as they
  // are.
  PosixEnv() : editor_(NewTerminalLineEditor()) {}
  ~PosixEnv() override {
    WriteBytes(openLine_);
    std::fflush(stdout);
  }

  bool ReadInputLine(std::string* line) override {
    if (editor_ == nullptr) return ReadStreamLine(stdin, line);
    std::string prompt;
    prompt.swap(openLine_);
    return editor_->ReadLine(prompt, line);
  }
  void WriteOutput(std::string_view bytes) override {
    if (editor_ == nullptr) return WriteBytes(bytes);
    const std::size_t end = bytes.rfind('\n');
    if (end == std::string_view::npos) {
      openLine_.append(bytes);
      return;
    }
    WriteBytes(openLine_);
    WriteBytes(bytes.substr(0, end + 1));
    openLine_.assign(bytes.substr(end + 1));
  }
  void FlushOutput() override { std::fflush(stdout); }

 private:
  static void WriteBytes(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }

  std::unique_ptr<LineEditor> editor_;  // nullptr: plain reading
  std::string openLine_;                // held back only while editor_ is set
};

}  // namespace

std::unique_ptr<Env> NewPosixEnv() { return std::make_unique<PosixEnv>(); }

}  // namespace qor
