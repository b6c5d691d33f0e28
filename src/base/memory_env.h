// An Env that keeps everything in memory, for the unit tests and the fuzz
// targets: files are strings in a map, standard input is a queue of lines,
// standard output is captured in one string. Nothing reaches the disk, so a
// test or a fuzzed command stream may open, write and delete any name.
//
// Faults are set per name, to see how the program takes them: a file that
// fails to open, one whose reads or writes fail (already open or opened
// later), and a name that is a directory. A cap on the size of every file
// makes a write past it fail like a full disk.
//
// The scratch statuses open as in a folder without links: kScratch as
// kReuse, kScratchFresh as kUnknown. kReplace opens as kUnknown: the file is
// rewritten in place (Replaces() is false), there being no run here that can
// die half-way.
//
// Usage:
//   MemoryEnv env;
//   env.AddInput("BYE");
//   auto s = NewSession(env);   // a Session is large: heap
//   ...
//   EXPECT_NE(env.output().find("Stop"), std::string::npos);
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"

namespace qor {

// A steady clock a test sets: it follows the system's until Set() or
// SetStep() is called; from then on it shows the time set, moved on by
// Advance() and by the step at every read, so that a time limit falls at
// the same point of a run on every machine. Safe from any thread.
class TestClock : public SteadyClock {
 public:
  double Seconds() const override;
  void Set(double seconds);
  void Advance(double seconds);
  // Every read moves the clock on by this much after showing it (0: it
  // stands still between Set() and Advance()).
  void SetStep(double seconds);

 private:
  static std::int64_t Nanoseconds(double seconds);

  std::atomic<bool> held_{false};
  mutable std::atomic<std::int64_t> now_{0};  // nanoseconds, once held
  std::atomic<std::int64_t> step_{0};
};

class MemoryEnv : public Env {
 public:
  // Files, by name.
  void SetFile(const std::string& name, std::string content);
  bool HasFile(const std::string& name) const;
  // The content of a file; empty when it does not exist.
  std::string FileContent(const std::string& name) const;
  std::vector<std::string> FileNames() const;

  // Faults. Opening the named file fails from now on.
  void FailOpen(const std::string& name);
  // Reads / writes of the named file (already open or opened later) fail.
  void FailReads(const std::string& name);
  void FailWrites(const std::string& name);
  // The name is a directory: IsDirectory() is true and every open fails.
  void MakeDirectory(const std::string& name);
  // A write that would make a file longer than bytes fails.
  void LimitFileSize(std::uint64_t bytes) { fileCap_ = bytes; }
  // Only the tail of standard output is kept: once it holds more than twice
  // bytes, all but its last bytes are dropped. outputBytes() still counts
  // everything written.
  void KeepOutputTail(std::size_t bytes) { outputKept_ = bytes; }

  // Standard input and output.
  void AddInput(std::string line) { input_.push_back(std::move(line)); }
  std::size_t inputLeft() const { return input_.size(); }
  const std::string& output() const { return output_; }
  // Everything written to standard error.
  const std::string& errorOutput() const { return errorOutput_; }
  void ClearOutput() { output_.clear(); }
  std::size_t outputBytes() const { return outputBytes_; }
  int flushCount() const { return flushes_; }
  // A fixed number of cores, the same on every machine (8 unless set), so
  // that the threads a test runs on do not depend on where it runs.
  int UsableCores() override { return cores_; }
  void SetUsableCores(int cores) { cores_ = cores; }

  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override;
  bool Delete(const std::string& name) override;
  bool IsDirectory(const std::string& name) override;
  bool ReadInputLine(std::string* line) override;
  void WriteOutput(std::string_view bytes) override;
  void FlushOutput() override { ++flushes_; }
  void WriteError(std::string_view bytes) override { errorOutput_.append(bytes); }
  // A clock that stands still, so reports that carry a date compare byte
  // for byte: 2001-02-03 04:05:06 UTC until set otherwise.
  CalendarTime Now() override { return now_; }
  void SetNow(const CalendarTime& now) { now_ = now; }
  const SteadyClock& Clock() override { return clock_; }
  TestClock& clock() { return clock_; }

 private:
  class MemoryFile;

  // An open file shares its bytes with the map, so it keeps them when the
  // name is deleted or set afresh while it is open.
  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> failOpen_, failRead_, failWrite_, directories_;
  std::uint64_t fileCap_ = std::numeric_limits<std::uint64_t>::max();
  int cores_ = 8;
  std::optional<std::size_t> outputKept_;  // none: all of it
  std::deque<std::string> input_;
  std::string output_;
  std::string errorOutput_;
  std::size_t outputBytes_ = 0;
  int flushes_ = 0;
  CalendarTime now_{2001, 2, 3, 4, 5, 6, 0};
  TestClock clock_;
};

}  // namespace qor
