// An Env that keeps everything in memory, for unit tests: files are strings
// in a map, standard input is a queue of lines, standard output is captured
// in one string. A file can be made to fail its reads or writes, to see how
// the program takes an input/output fault.
//
// Usage:
//   TestEnv env;
//   env.AddInput("BYE");
//   auto s = NewSession(env);   // a Session is large: heap
//   ...
//   EXPECT_NE(env.output().find("Stop"), std::string::npos);
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"

namespace qor {

class TestEnv : public Env {
 public:
  // Files, by name.
  void SetFile(const std::string& name, std::string content) {
    files_[name] = std::make_shared<Content>(Content{std::move(content)});
  }
  bool HasFile(const std::string& name) const { return files_.count(name) > 0; }
  // The content of a file; empty when it does not exist.
  std::string FileContent(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? std::string() : it->second->bytes;
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : files_) names.push_back(name);
    return names;
  }
  // Opening the named file fails from now on.
  void FailOpen(const std::string& name) { failOpen_.insert(name); }
  // Reads / writes of the named file (already open or opened later) fail.
  void FailReads(const std::string& name) { failRead_.insert(name); }
  void FailWrites(const std::string& name) { failWrite_.insert(name); }

  // Standard input and output.
  void AddInput(std::string line) { input_.push_back(std::move(line)); }
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  int flushCount() const { return flushes_; }

  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override {
    if (failOpen_.count(name)) {
      if (error) *error = "cannot open " + name;
      return nullptr;
    }
    auto it = files_.find(name);
    switch (status) {
      case OpenStatus::kOld:
        if (it == files_.end()) {
          if (error) *error = name + " does not exist";
          return nullptr;
        }
        break;
      case OpenStatus::kNew:
        if (it != files_.end()) {
          if (error) *error = name + " exists";
          return nullptr;
        }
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
  bool IsDirectory(const std::string&) override { return false; }

  bool ReadInputLine(std::string* line) override {
    if (input_.empty()) return false;
    *line = std::move(input_.front());
    input_.pop_front();
    return true;
  }
  void WriteOutput(std::string_view bytes) override { output_.append(bytes); }
  void FlushOutput() override { ++flushes_; }

 private:
  struct Content {
    std::string bytes;
  };

  class MemoryFile : public File {
   public:
    MemoryFile(TestEnv* env, std::string name, std::shared_ptr<Content> content)
        : env_(env), name_(std::move(name)), content_(std::move(content)) {}

    bool ReadLine(std::string* line) override {
      if (env_->failRead_.count(name_)) return false;
      const std::string& b = content_->bytes;
      if (pos_ >= b.size()) return false;
      std::size_t end = b.find('\n', pos_);
      if (end == std::string::npos) end = b.size();
      *line = b.substr(pos_, end - pos_);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pos_ = end + 1;
      return true;
    }
    bool Write(std::string_view bytes) override {
      if (env_->failWrite_.count(name_)) return false;
      std::string& b = content_->bytes;
      if (b.size() < pos_ + bytes.size()) b.resize(pos_ + bytes.size(), '\0');
      b.replace(pos_, bytes.size(), bytes);
      pos_ += bytes.size();
      return true;
    }
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) override {
      if (env_->failRead_.count(name_)) return false;
      const std::string& b = content_->bytes;
      if (offset + size > b.size()) return false;
      std::memcpy(data, b.data() + offset, size);
      return true;
    }
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      if (env_->failWrite_.count(name_)) return false;
      std::string& b = content_->bytes;
      if (b.size() < offset + size) b.resize(offset + size, '\0');
      std::memcpy(b.data() + offset, data, size);
      return true;
    }
    bool Rewind() override {
      pos_ = 0;
      return true;
    }
    bool Flush() override { return !env_->failWrite_.count(name_); }
    bool Close() override { return true; }

   private:
    TestEnv* env_;
    std::string name_;
    std::shared_ptr<Content> content_;
    std::size_t pos_ = 0;
  };

  std::map<std::string, std::shared_ptr<Content>> files_;
  std::set<std::string> failOpen_, failRead_, failWrite_;
  std::deque<std::string> input_;
  std::string output_;
  int flushes_ = 0;
};

}  // namespace qor
