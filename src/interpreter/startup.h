// The program from start to end: banner and title box, the scratch files,
// the command loop, and the shutdown that closes every channel and deletes
// the scratch files.
#pragma once

namespace qor {

struct Session;

// Returns the process exit status: 0 at every normal end, 1 when a scratch
// file cannot be made in the working directory or the project store fails.
int RunProgram(Session& s, int argumentCount);

}  // namespace qor
