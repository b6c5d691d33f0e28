// The seam between the program and the operating system: every file and
// console access goes through an Env, so tests can swap in one that injects
// faults or keeps everything in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

// How a file is opened: "OLD" must exist; "NEW" is created and must not exist
// yet; "UNKNOWN" is created when missing and rewritten from its start
// otherwise. kReuse opens a scratch file for reading and writing, created when
// missing, keeping what it holds.
enum class OpenStatus { kOld, kNew, kUnknown, kReuse };

// An open file: text lines read or written in sequence, or fixed-length
// records addressed by byte offset.
class File {
 public:
  virtual ~File() = default;
  // One line without its newline (a carriage return before it is dropped);
  // false at the end of the file or on a read error.
  virtual bool ReadLine(std::string* line) = 0;
  // Appends bytes at the current position; false on a write error.
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size) = 0;
  virtual bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  virtual bool Rewind() = 0;
  // Pushes buffered bytes to the operating system; false when they could not
  // all be written (a full disk shows here at the latest).
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

class Env {
 public:
  virtual ~Env() = default;
  // nullptr on failure, with a short reason in *error.
  virtual std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                                     std::string* error) = 0;
  virtual bool Delete(const std::string& name) = 0;
  virtual bool IsDirectory(const std::string& name) = 0;

  // Standard input: one line, false at its end.
  virtual bool ReadInputLine(std::string* line) = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  virtual void FlushOutput() = 0;
};

// The real file system and the process's standard input and output.
std::unique_ptr<Env> NewPosixEnv();

}  // namespace qor
