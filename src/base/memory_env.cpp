/*
 * Serves files from shared strings in a map, and a clock that tests can hold. Open() checks the
 * directory and open faults, then keeps, creates or replaces the map entry as the status asks, and
 * returns a MemoryFile sharing that string. The file also points back to its env, so the env must
 * outlive it. Once held, the clock never returns to system time.
 */
#include "base/memory_env.h"

#include <algorithm>
#include <cmath>

#include <cstring>

namespace qor {

std::int64_t TestClock::Nanoseconds(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

double TestClock::Seconds() const {
  if (!held_.load(std::memory_order_acquire)) return SystemSteadyClock().Seconds();
  // One atomic operation both reads and steps, and yields the value before the step: set to 5 s
  // with a step of 0.5 s, reads give 5.0, 5.5, 6.0, even from several threads.
  const std::int64_t now =
      now_.fetch_add(step_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return static_cast<double>(now) * 1e-9;
}

void TestClock::Set(double seconds) {
  // The time goes in before the release store of held_, which pairs with the acquire load in
  // Seconds(): a thread that finds the clock held cannot see the initial 0.
  now_.store(Nanoseconds(seconds), std::memory_order_relaxed);
  held_.store(true, std::memory_order_release);
}

void TestClock::Advance(double seconds) {
  // A clock not yet held is first fixed at the system's time, so the advance counts from now.
  if (!held_.load(std::memory_order_acquire)) Set(SystemSteadyClock().Seconds());
  now_.fetch_add(Nanoseconds(seconds), std::memory_order_relaxed);
}

void TestClock::SetStep(double seconds) {
  // Stored ahead of a first Set(), so that its release store publishes the step too.
  step_.store(Nanoseconds(seconds), std::memory_order_relaxed);
  if (!held_.load(std::memory_order_acquire)) Set(SystemSteadyClock().Seconds());
}

// Asks the env for its faults at every access, so a fault set while the file
// is open takes effect at once.
class MemoryEnv::MemoryFile : public File {
 public:
  MemoryFile(MemoryEnv* env, std::string name, std::shared_ptr<std::string> bytes)
      : env_(env), name_(std::move(name)), bytes_(std::move(bytes)) {}

  bool ReadLine(std::string* line) override {
    if (env_->failRead_.count(name_)) return false;
    const std::string& b = *bytes_;
    // A last line without a newline leaves pos_ one past the end, hence >= and not ==. A final
    // newline adds no empty line: "a\n" reads as one.
    if (pos_ >= b.size()) return false;
    std::size_t end = b.find('\n', pos_);
    if (end == std::string::npos) end = b.size();
    // As the real files read: a return before the newline is dropped, and
    // the line is cut to the longest record.
    std::size_t length = end - pos_;
    if (length > 0 && b[end - 1] == '\r') --length;
    line->assign(b, pos_, std::min(length, kMaxLineBytes));
    // Moves past the whole line, so what was cut from an overlong one is dropped, not returned
    // next.
    pos_ = end + 1;
    return true;
  }
  bool Write(std::string_view data) override {
    if (!WriteAt(pos_, data.data(), data.size())) return false;
    pos_ += data.size();
    return true;
  }
  bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
    if (env_->failRead_.count(name_)) return false;
    const std::string& b = *bytes_;
    // Subtracting once offset is known to be in range avoids overflow in offset + size. A short
    // read fails whole: with 10 bytes, 3 from offset 8 copies nothing.
    if (offset > b.size() || size > b.size() - offset) return false;
    if (size > 0) std::memcpy(data, b.data() + offset, size);
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (env_->failWrite_.count(name_)) return false;
    const std::uint64_t cap = env_->fileCap_;
    // Tested before the string grows, so a refused write changes nothing.
    if (offset > cap || size > cap - offset) return false;
    std::string& b = *bytes_;
    // A write beyond the end fills the gap with zero bytes; one inside the file keeps the bytes
    // after it.
    if (b.size() < offset + size) b.resize(offset + size, '\0');
    if (size > 0) std::memcpy(b.data() + offset, data, size);
    return true;
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }
  bool Flush() override { return !env_->failWrite_.count(name_); }
  bool Close() override { return true; }

 private:
  MemoryEnv* env_;
  std::string name_;
  std::shared_ptr<std::string> bytes_;
  std::size_t pos_ = 0;
};

void MemoryEnv::SetFile(const std::string& name, std::string content) {
  files_[name] = std::make_shared<std::string>(std::move(content));
}

bool MemoryEnv::HasFile(const std::string& name) const { return files_.count(name) > 0; }

std::string MemoryEnv::FileContent(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : *it->second;
}

std::vector<std::string> MemoryEnv::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, content] : files_) names.push_back(name);
  return names;
}

void MemoryEnv::FailOpen(const std::string& name) { failOpen_.insert(name); }
void MemoryEnv::FailReads(const std::string& name) { failRead_.insert(name); }
void MemoryEnv::FailWrites(const std::string& name) { failWrite_.insert(name); }
void MemoryEnv::MakeDirectory(const std::string& name) { directories_.insert(name); }

std::unique_ptr<File> MemoryEnv::Open(const std::string& name, OpenStatus status,
                                      std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<File> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (directories_.count(name)) return fail("is a directory");
  if (failOpen_.count(name)) return fail("cannot open " + name);
  auto it = files_.find(name);
  switch (status) {
    case OpenStatus::kOld:
      if (it == files_.end()) return fail(name + " does not exist");
      break;
    case OpenStatus::kNew:
      if (it != files_.end()) return fail(name + " exists");
      SetFile(name, "");
      break;
    case OpenStatus::kUnknown:
    case OpenStatus::kScratchFresh:
    case OpenStatus::kReplace:
      SetFile(name, "");
      break;
    case OpenStatus::kReuse:
    case OpenStatus::kScratch:
      // Existing content stays, but the new file starts at position 0, so Write() overwrites from
      // the start.
      if (it == files_.end()) SetFile(name, "");
      break;
  }
  // Looked up again because SetFile() may have just made or replaced the entry.
  return std::make_unique<MemoryFile>(this, name, files_[name]);
}

bool MemoryEnv::Delete(const std::string& name) { return files_.erase(name) > 0; }

bool MemoryEnv::IsDirectory(const std::string& name) { return directories_.count(name) > 0; }

bool MemoryEnv::ReadInputLine(std::string* line) {
  if (input_.empty()) return false;
  *line = std::move(input_.front());
  input_.pop_front();
  return true;
}

void MemoryEnv::WriteOutput(std::string_view bytes) {
  outputBytes_ += bytes.size();
  output_.append(bytes);
  // Waiting for twice the size keeps erasing rare: with 100 kept, 201 bytes are cut to 100, and
  // the next cut needs 101 more.
  if (outputKept_ && output_.size() > 2 * *outputKept_) {
    output_.erase(0, output_.size() - *outputKept_);
  }
}

}  // namespace qor
