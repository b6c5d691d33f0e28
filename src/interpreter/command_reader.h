// The command reader: reads lines until it has one for the command loop. On
// the way it echoes and logs lines, skips comments and blank lines, splits a
// line into tokens and converts its numbers, recognises the command by its
// first one or two words, lets a line that begins with a number continue the
// previous command, and carries out its own keyword commands (NPV, SAVE,
// KEEP, the imports, the reports and exports) without returning. The line,
// its tokens and the recognised command are left in the session (see
// base/command_line.h); the commands are those of the command table.
#pragma once

namespace qor {

struct Session;

void ReadCommand(Session& s);

}  // namespace qor
