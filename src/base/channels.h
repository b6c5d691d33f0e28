// The fixed file channels. Every file and console stream is addressed by a
// channel number with a fixed role; several parts of the program share a
// channel and rely on what another part left connected to it.
//
// Console-type channels (the default console, the terminal and the printer
// channel) all write to standard output: the first character of each record
// (the carriage-control column) is not shown, and every record is followed by
// a newline unless it was left open. File channels get every character of
// every record, each followed by a newline.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/layout.h"

namespace qor {

inline constexpr int kDefaultConsole = 0;  // standard output / input, no number
inline constexpr int kCommandFileChannel = 1;
inline constexpr int kOptionsFileChannel = 2;
inline constexpr int kHelpFileChannel = 3;
inline constexpr int kTerminal = 4;
inline constexpr int kKeyboard = 5;
inline constexpr int kPrinterChannel = 6;
inline constexpr int kDiskOutputChannel = 7;
inline constexpr int kNumberScratch = 8;
inline constexpr int kBatchCommandChannel = 9;
inline constexpr int kProjectStoreChannel = 10;
inline constexpr int kRecoveryChannel = 11;
inline constexpr int kCommandLogChannel = 16;
inline constexpr int kSaveChannel = 17;
inline constexpr int kBatchExportChannel = 18;
inline constexpr int kExportChannel = 22;
inline constexpr int kLineScratch = 90;

class Channels {
 public:
  explicit Channels(Env& env) : env_(env) {}
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Connects a file channel to the named file, first closing (and keeping) an
  // earlier connection. On failure the channel is left unconnected and
  // *error, when given, says why.
  bool Open(int channel, const std::string& name, OpenStatus status,
            std::string* error = nullptr);
  // Closing a channel that is not connected does nothing. keep false
  // deletes the file; for a file that replaces its name at close, the old
  // file then stays as it was. False when the close lost bytes or the new
  // file could not take its name.
  bool Close(int channel, bool keep);
  void CloseAll();  // keeps every file; for the end of a session object
  // Abandons every file that was to replace its name, leaving the old ones:
  // for a run that ends on a signal.
  void DiscardReplacements();
  // True when the channel's file is written beside its name (OpenStatus
  // kReplace) and takes the name only at close.
  bool Replaces(int channel) const;

  // Files that take their names together, so that a command writing several
  // writes all of them or changes none. After BeginGroup(), a file that
  // replaces its name and is closed with keep has every byte on the disk but
  // waits beside its name (Close() says whether it got that far); a failed
  // one is abandoned. CommitGroup() gives every waiting file its name, one
  // right after another; when one cannot take it, those that had are put
  // back (where the file system can exchange two names) and every old file
  // stays as it was, its name in *failedName.
  // AbandonGroup() (also CloseAll() and DiscardReplacements()) drops the
  // waiting files. A file written directly (a device) is not held back.
  void BeginGroup();
  bool CommitGroup(std::string* failedName);
  void AbandonGroup();
  // The names of the waiting files, in the order they were closed.
  std::vector<std::string> GroupNames() const;
  bool IsOpen(int channel) const;
  const std::string& Name(int channel) const;
  // The open file of a file channel, or nullptr.
  File* GetFile(int channel);

  // Writes records to any channel. False when a file write failed; the
  // failure is also remembered until the channel is opened again.
  bool Write(int channel, const Records& records);
  bool Failed(int channel) const;
  // True the first time it is asked after a write or flush of the channel
  // failed, false after that until the channel is opened again: a lasting
  // fault (a full disk) is reported once, not after every command.
  bool NewFailure(int channel);
  // Reads one line: standard input for the keyboard and the default console,
  // the connected file otherwise. Standard output is flushed first.
  bool ReadLine(int channel, std::string* line);
  // Lines read from the channel since it was opened or rewound: the number
  // of the line read last. The keyboard and the default console share
  // standard input's count.
  std::int32_t LinesRead(int channel) const;
  bool Rewind(int channel);
  // Flushes a file channel; false (and remembered) when bytes were lost.
  bool Flush(int channel);
  void FlushOutput() { env_.FlushOutput(); }

  static bool IsConsole(int channel) {
    return channel == kDefaultConsole || channel == kTerminal || channel == kPrinterChannel;
  }

  Env& env() { return env_; }

 private:
  struct Slot {
    std::unique_ptr<File> file;
    std::string name;
    bool failed = false;
    bool failureShown = false;
    std::int32_t linesRead = 0;
  };
  static constexpr int kSlots = 91;
  Slot* SlotFor(int channel);
  const Slot* SlotFor(int channel) const;

  struct Waiting {
    std::unique_ptr<File> file;
    std::string name;
  };

  Env& env_;
  std::array<Slot, kSlots> slots_;
  bool grouping_ = false;
  std::vector<Waiting> group_;
  std::int32_t inputLinesRead_ = 0;
};

}  // namespace qor
