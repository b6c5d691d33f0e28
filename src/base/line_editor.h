// Line editing and a history for command lines typed at a terminal, through
// libedit. Used by the console only when standard input and standard output
// are both terminals; everything else reads standard input plainly, so piped
// input and output stay byte for byte what they are without it.
#pragma once

#include <memory>
#include <string>

namespace qor {

class LineEditor {
 public:
  virtual ~LineEditor() = default;

  // Shows prompt (the open line the program has written so far), reads one
  // edited line without its newline and keeps it in the history when it is
  // not blank. False at the end of input (Ctrl-D on an empty line).
  virtual bool ReadLine(const std::string& prompt, std::string* line) = 0;
};

// An editor for this process's terminal; nullptr when standard input or
// standard output is not a terminal, or when the program was built without
// libedit.
std::unique_ptr<LineEditor> NewTerminalLineEditor();

}  // namespace qor
