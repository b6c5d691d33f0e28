// The seam between the program and the operating system: every file and
// console access, the signals, the lock on the working folder and the few
// facts the program asks of its surroundings go through an Env, so tests can
// swap in one that injects faults or keeps everything in memory.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

// How a file is opened: "OLD" must exist; "NEW" is created and must not exist
// yet; "UNKNOWN" is created when missing and rewritten from its start
// otherwise. kReuse opens a file for reading and writing, created when
// missing, keeping what it holds.
//
// The scratch files of the run are opened with kScratch (kept, as kReuse) or
// kScratchFresh (emptied): neither follows a symbolic link, and anything but
// a plain file of one name under a scratch name (a link, a device, a second
// name of another file) is removed, never what it points to, and a file made
// afresh.
//
// kReplace writes a file whole: the bytes go to a new file in the same
// folder, which takes the name only when it is closed after every write
// succeeded and its bytes are on the disk. A run that dies before leaves the
// old file (or none) under the name, never a cut one. A name that is a link
// replaces the file the link names; a name that is not a plain file (a
// device, a pipe) is written directly. The open fails, and the old file
// stays, where the new file cannot be made in the folder or the old one may
// not be written. The new file keeps the old one's mode, and its owner and
// group as far as the user may give them.
//
// The new file has no name while it is written where the file system allows
// (O_TMPFILE), so a run killed then leaves nothing behind. Elsewhere it is
// the hidden file ".NAME.qor32tmp.PID.HOST.RANDOM" beside NAME (PID the
// run's process, HOST 8 hex digits of the host's name, RANDOM 8 more); such
// a file of a run no longer alive on this host is removed at the next open
// of kReplace in its folder, and at start-up in the working folder.
enum class OpenStatus { kOld, kNew, kUnknown, kReuse, kScratch, kScratchFresh, kReplace };

// An open file: text lines read or written in sequence, or fixed-length
// records addressed by byte offset.
class File {
 public:
  // Bytes of a line beyond this are dropped as they are read, so one endless
  // line costs no memory. Command lines use 80 columns of it; the answer to
  // a file-name question may be as long as a path.
  static constexpr std::size_t kMaxLineBytes = 4096;

  virtual ~File() = default;
  // One line without its newline (a carriage return before it is dropped),
  // cut to kMaxLineBytes; false at the end of the file or on a read error.
  virtual bool ReadLine(std::string* line) = 0;
  // Appends bytes at the current position; false on a write error.
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool ReadAt(std::uint64_t offset, void* data, std::size_t size) = 0;
  virtual bool WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  virtual bool Rewind() = 0;
  // Pushes buffered bytes to the operating system; false when they could not
  // all be written (a full disk shows here at the latest).
  virtual bool Flush() = 0;
  // Flush, then waits until the bytes are on the disk, so a power cut keeps
  // them too.
  virtual bool Sync() { return Flush(); }
  // For kReplace, also gives the new file its name (Prepare(), then
  // TakeName(), then the old file is dropped); false when that failed (the
  // old file then stays as it was).
  virtual bool Close() = 0;
  // Closes without keeping what was written: a file opened with kReplace
  // leaves the old file as it was, also after TakeName(). False when the
  // file is not one that can be abandoned; the caller then deletes it by
  // name.
  virtual bool Discard() { return false; }
  // True when the file is written beside its name and replaces it at close.
  virtual bool Replaces() const { return false; }

  // Close() of kReplace in two steps, so that several files can take their
  // names together (Channels' groups). Prepare: every byte written is on the
  // disk and the file still waits beside its name; false when a byte is
  // missing (the file is then to be discarded). TakeName: the file takes
  // its name and the old one is kept aside until Close() drops it or
  // Discard() puts it back; false when the name could not be taken.
  // DropOldFile: after TakeName(), the old file kept aside goes now (so that
  // several files drop theirs one right after another); Discard() can then
  // no longer put it back.
  virtual bool Prepare() { return Flush(); }
  virtual bool TakeName() { return true; }
  virtual void DropOldFile() {}
};

// The exclusive hold of one run on its working folder; released when
// destroyed, and by the kernel when the process dies.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

// What the signal handlers record, read by the program at its own pace: a
// handler only sets these. A search polls stop(); the command loop asks
// TerminationSignal() between commands.
class SignalState {
 public:
  // Safe to call from a signal handler.
  void Raise(int signal) {
    if (signal == SIGINT) {
      interrupt_.store(1, std::memory_order_relaxed);
    } else {
      termination_.store(signal, std::memory_order_relaxed);
    }
    stop_.store(1, std::memory_order_relaxed);
  }
  // Non-zero while a running search must stop.
  const std::atomic<int>& stop() const { return stop_; }
  bool InterruptPending() const { return interrupt_.load(std::memory_order_relaxed) != 0; }
  int TerminationPending() const { return termination_.load(std::memory_order_relaxed); }
  // An interrupt has been dealt with (a search stopped on it, a typed line
  // was dropped); a termination stays.
  void ClearInterrupt() {
    interrupt_.store(0, std::memory_order_relaxed);
    stop_.store(termination_.load(std::memory_order_relaxed) != 0 ? 1 : 0,
                std::memory_order_relaxed);
  }

 private:
  std::atomic<int> interrupt_{0};
  std::atomic<int> termination_{0};
  std::atomic<int> stop_{0};
  static_assert(std::atomic<int>::is_always_lock_free);
};

// A moment as a calendar on the wall shows it, with the offset of its time
// zone from UTC.
struct CalendarTime {
  std::int32_t year = 2000;
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // 1..31
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t utcOffsetMinutes = 0;
};

// A clock that only moves forward, for time limits, progress and rates:
// seconds since a moment of its own. Safe to read from any thread, and
// cheap (a search reads it between steps, never inside its inner loop).
class SteadyClock {
 public:
  virtual ~SteadyClock() = default;
  virtual double Seconds() const = 0;
};

// The system's steady clock.
const SteadyClock& SystemSteadyClock();

class Env {
 public:
  virtual ~Env() = default;
  // nullptr on failure, with a short reason in *error.
  virtual std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                                     std::string* error) = 0;
  virtual bool Delete(const std::string& name) = 0;
  virtual bool IsDirectory(const std::string& name) = 0;

  // Standard input: one line, false at its end (or when a signal that ends
  // the run arrived while waiting).
  virtual bool ReadInputLine(std::string* line) = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  virtual void FlushOutput() = 0;
  // One message on standard error, written at once.
  virtual void WriteError(std::string_view) {}

  // Takes the working folder for this run: nullptr when another live run
  // holds it, with a short reason in *error. Once taken, the new files of
  // kReplace that runs no longer alive left there are removed.
  virtual std::unique_ptr<FolderLock> LockWorkingFolder(std::string* /*error*/) {
    return std::make_unique<FolderLock>();
  }
  // The working folder's full name, for messages.
  virtual std::string WorkingFolder() { return "."; }
  // The folder of the installed data files (the help file), ending in '/';
  // empty when unknown.
  virtual std::string DataFolder() { return std::string(); }

  // Terminals: standard input typed by a person; standard error shown to
  // one (for progress lines); standard output a terminal whose character
  // set is UTF-8 (for the box characters of the title).
  virtual bool InputIsTerminal() { return false; }
  virtual bool ErrorIsTerminal() { return false; }
  virtual bool OutputIsUtf8Terminal() { return false; }
  // The cores this process may run on, at least 1 (the optimiser's
  // threads are at most as many).
  virtual int UsableCores() { return 1; }

  // Environment variables; empty when unset.
  virtual std::string Variable(const std::string& /*name*/) { return std::string(); }
  // Runs program (a full path) with file as its standard input and its
  // standard output discarded; true when it ran and exited with status 0.
  virtual bool RunWithInput(const std::string& /*program*/, const std::string& /*file*/) {
    return false;
  }
  // Makes a new empty file of a unique name for a while; empty (with the
  // reason) when none can be made. The caller deletes it.
  virtual std::string MakeTemporaryFile(std::string* error) {
    if (error) *error = "no temporary files here";
    return std::string();
  }
  virtual bool IsExecutableFile(const std::string& /*path*/) { return false; }
  // The date and time now, for the reports that say when they were made.
  virtual CalendarTime Now() { return CalendarTime(); }
  // The clock that time limits and rates are measured by (never the wall
  // clock of Now(), which may jump).
  virtual const SteadyClock& Clock() { return SystemSteadyClock(); }

  SignalState& signals() { return signals_; }

 private:
  SignalState signals_;
};

struct PosixEnvOptions {
  // False: the new files of kReplace are always named hidden files, as on a
  // file system without O_TMPFILE (for tests).
  bool unnamedNewFiles = true;
};

// The real file system, the process's standard input and output, and its
// signal handlers (installed by the first one made). A file-size limit
// makes a write fail as a full disk does (SIGXFSZ is ignored).
std::unique_ptr<Env> NewPosixEnv(const PosixEnvOptions& options = {});

}  // namespace qor
