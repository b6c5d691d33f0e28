// The Env of the fuzz targets: everything in memory (base/memory_env.h), so a
// fuzzed command stream can open, write and delete any file name it likes
// without touching the disk. Besides, one run stays small however much it
// writes: only the last few kilobytes of standard output are kept, and files
// are capped in size, a write past the cap failing like a full disk, which
// the program must take as an input/output fault. Its input counts as typed
// at a terminal, so that an interrupt stops a search without ending the run
// (the session target interrupts searches that run too long).
#pragma once

#include <cstddef>

#include "base/memory_env.h"

namespace qor::fuzz {

class FuzzEnv : public MemoryEnv {
 public:
  static constexpr std::size_t kFileCap = 16 << 20;  // the project store of 400 projects is 11.4 MB
  static constexpr std::size_t kOutputKept = 64 << 10;

  FuzzEnv() {
    LimitFileSize(kFileCap);
    KeepOutputTail(kOutputKept);
  }
  bool InputIsTerminal() override { return true; }
};

}  // namespace qor::fuzz
