// The program from start to end: banner and title box, the scratch files,
// the command loop, and the shutdown that closes every channel and deletes
// the scratch files.
#pragma once

namespace qor {

struct Session;

// Returns the process exit status: 0 at a normal end; 1 when a scratch file
// cannot be made in the working directory, the project store fails, a batch
// run cannot start, or a run whose input is not a terminal reported numbered
// errors; 75 when another run holds the folder; 128 + the signal after one
// that ends the run. quiet leaves the banner and the title box out.
int RunProgram(Session& s, int argumentCount, bool quiet = false);

}  // namespace qor
