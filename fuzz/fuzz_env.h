// An Env for the fuzz targets: everything in memory, so a fuzzed command
// stream can open, write and delete any file name it likes without touching
// the disk. Standard input is a list of lines; standard output is counted but
// only its last few kilobytes are kept, so a run that writes a lot stays
// small. Files are capped in size: a write past the cap fails like a full
// disk, which the program must take as an input/output fault.
//
// Faults can be set per name: a name that is a directory (every open fails,
// IsDirectory is true) and a name whose writes fail (a full disk).
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"

namespace qor::fuzz {

class FuzzEnv : public Env {
 public:
  static constexpr std::size_t kFileCap = 16 << 20;  // the project store of 400 projects is 11.4 MB
  static constexpr std::size_t kOutputKept = 64 << 10;

  void SetFile(const std::string& name, std::string content) {
    files_[name] = std::make_shared<std::string>(std::move(content));
  }
  void MakeDirectory(const std::string& name) { directories_.insert(name); }
  void FailWrites(const std::string& name) { failWrites_.insert(name); }
  void AddInput(std::string line) { input_.push_back(std::move(line)); }

  bool HasFile(const std::string& name) const { return files_.count(name) > 0; }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
  }
  // The tail of standard output.
  const std::string& output() const { return output_; }
  std::size_t outputBytes() const { return outputBytes_; }
  std::size_t inputLeft() const { return input_.size() - next_; }

  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override {
    auto fail = [&](const char* why) -> std::unique_ptr<File> {
      if (error) *error = why;
      return nullptr;
    };
    if (directories_.count(name)) return fail("is a directory");
    auto it = files_.find(name);
    switch (status) {
      case OpenStatus::kOld:
        if (it == files_.end()) return fail("does not exist");
        break;
      case OpenStatus::kNew:
        if (it != files_.end()) return fail("exists");
        SetFile(name, "");
        break;
      case OpenStatus::kUnknown:
      case OpenStatus::kScratchFresh:
      case OpenStatus::kReplace:
        SetFile(name, "");
        break;
      case OpenStatus::kReuse:
      case OpenStatus::kScratch:
        if (it == files_.end()) SetFile(name, "");
        break;
    }
    return std::make_unique<MemoryFile>(this, name, files_[name]);
  }
  bool Delete(const std::string& name) override { return files_.erase(name) > 0; }
  bool IsDirectory(const std::string& name) override { return directories_.count(name) > 0; }

  bool ReadInputLine(std::string* line) override {
    if (next_ >= input_.size()) return false;
    *line = input_[next_++];
    return true;
  }
  void WriteOutput(std::string_view bytes) override {
    outputBytes_ += bytes.size();
    output_.append(bytes);
    if (output_.size() > 2 * kOutputKept) output_.erase(0, output_.size() - kOutputKept);
  }
  void FlushOutput() override {}

 private:
  class MemoryFile : public File {
   public:
    MemoryFile(FuzzEnv* env, std::string name, std::shared_ptr<std::string> bytes)
        : env_(env), name_(std::move(name)), bytes_(std::move(bytes)) {}

    bool ReadLine(std::string* line) override {
      const std::string& b = *bytes_;
      if (pos_ >= b.size()) return false;
      std::size_t end = b.find('\n', pos_);
      if (end == std::string::npos) end = b.size();
      line->assign(b, pos_, end - pos_);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pos_ = end + 1;
      return true;
    }
    bool Write(std::string_view data) override {
      if (!WriteAt(pos_, data.data(), data.size())) return false;
      pos_ += data.size();
      return true;
    }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
      const std::string& b = *bytes_;
      if (offset > b.size() || size > b.size() - offset) return false;
      std::memcpy(data, b.data() + offset, size);
      return true;
    }
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      if (env_->failWrites_.count(name_)) return false;
      if (offset > kFileCap || size > kFileCap - offset) return false;
      std::string& b = *bytes_;
      if (b.size() < offset + size) b.resize(offset + size, '\0');
      if (size > 0) std::memcpy(b.data() + offset, data, size);
      return true;
    }
    bool Rewind() override {
      pos_ = 0;
      return true;
    }
    bool Flush() override { return !env_->failWrites_.count(name_); }
    bool Close() override { return true; }

   private:
    FuzzEnv* env_;
    std::string name_;
    std::shared_ptr<std::string> bytes_;
    std::size_t pos_ = 0;
  };

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> directories_, failWrites_;
  std::vector<std::string> input_;
  std::size_t next_ = 0;
  std::string output_;
  std::size_t outputBytes_ = 0;
};

}  // namespace qor::fuzz
