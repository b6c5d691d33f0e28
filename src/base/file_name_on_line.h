// The file name that TIDY, HTML, WRIT PROB, NETW and RXL take from the rest
// of their command line, so that a command file names its own outputs:
//
//   TIDY council/Roads 2027
//   WRIT PROB Problem of 2 January.txt
//
// The name is the text after the command's words as it was typed: its case
// kept, not split into tokens, leading and trailing blanks removed. Columns
// 73-80 are the line's identification, as on every line, so the name ends at
// column 72; a name that runs on across columns 72 and 73 without a blank is
// the whole rest of the line instead (up to File::kMaxLineBytes), so that a
// long path can be given on the line. Without a name the commands ask for
// one as before.
//
// The reader asks these before it splits the line into tokens: the name is
// never tokenised (a name such as ../out.csv is not a bad number), and a
// name taken whole past column 72 is not cut there.
#pragma once

#include <string>

namespace qor {

struct Session;

// The 1-based column of s.line where the file name begins; 0 when the line
// is not one of those commands, or nothing but blanks follows its words in
// columns 1-72.
int FileNameColumn(const Session& s);

// True when the line's file name runs on past column 72 and is taken whole.
bool FileNameRunsOn(const Session& s);

// The file name on the line (from s.rawLine), or an empty text when there
// is none.
std::string FileNameOnLine(const Session& s);

}  // namespace qor
