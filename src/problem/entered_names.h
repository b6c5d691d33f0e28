// Names as they were typed. A project or alternative name is held as its
// first four characters, so PROJ BRIDGE2 selects the project entered as
// BRIDGE1: the two are one name. The whole typed name of every entry made
// from a command line is kept beside its word, with the line it came from,
// so that a later name that is cut and selects the entry under another
// name is told on standard error:
//
//   qor32: roads.txt:14: warning: BRIDGE2 is read as BRID, the project
//   entered as BRIDGE1 on line 5
//
// Names the program gives (NOW, DONT, the delay alternatives) and imported
// names have no typed name, and select without a warning.
#pragma once

namespace qor {

struct Session;

// Token i of the line being worked on names project p, just made.
void RecordProjectName(Session& s, int p, int token);
// Token i names alternative a of project p, just made or renamed.
void RecordAlternativeName(Session& s, int p, int a, int token);
// Alternative a of project p is named by the program, not typed.
void ForgetAlternativeName(Session& s, int p, int a);

// Token i selected project p (alternative a of p): a warning when the
// token was cut to four characters and the entry was entered under another
// name.
void WarnOfCutProjectName(Session& s, int p, int token);
void WarnOfCutAlternativeName(Session& s, int p, int a, int token);

}  // namespace qor
