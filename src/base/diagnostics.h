// Diagnostics on standard error, in the form compilers and GNU tools use, so
// that a person at a terminal sees them and a script can collect them:
//
//   qor32: roads.txt:14: warning: WHAT
//   qor32: <stdin>:7: error (0.2): ALPHANUMERIC DATA EXPECTED: WHAT
//
// Standard output never changes for them: the numbered report of an error
// is written there as before (errors.h). A warning tells of a change the
// program made to what was typed or imported without a numbered error: a
// name cut to four characters, a number cut at a comma or at column 72, a
// line a question took as its answer, a rest of a line left unread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct Session;

// Where a line came from: the input's name as diagnostics show it
// ("<stdin>", a command file's name, "PMS_IN.TXT") and its line number
// (1 for the first; 0 when no line has been read from it).
struct SourcePosition {
  std::string source;
  std::int32_t line = 0;
};

// The position of the line last read from a channel.
SourcePosition PositionOf(const Session& s, int channel);

// "SOURCE:LINE" as diagnostics show it.
std::string PositionText(const SourcePosition& at);
// "SOURCE:LINE: " before a note about a line, or nothing when no line has
// been read (a batch run's start).
std::string WhereText(const SourcePosition& at);

// One warning about the line being worked on (s.position).
void Warn(Session& s, std::string_view what);
void WarnAt(Session& s, const SourcePosition& at, std::string_view what);

// A message that ends the run, or a command, for a reason outside the
// input (a scratch file, the folder's lock): "qor32: TEXT" on standard error.
void ReportFatal(Session& s, std::string_view text);

// A note for the person at the terminal that is neither a warning nor an
// error, such as which file a command wrote: "qor32: TEXT" on standard
// error.
void Note(Session& s, std::string_view text);

// Text quoted as diagnostics quote a typed word or line: the bytes as they
// are, trailing blanks removed, control bytes shown as \xNN.
std::string Quoted(std::string_view text);

}  // namespace qor
