// The command loop: sets up an interactive or a batch run, then reads one
// command at a time and hands it to the handler of its command type, until
// BYE, END INPU at the keyboard, or the end of the keyboard input.
#pragma once

namespace qor {

struct Session;

// argumentCount: the command-line words including the program name.
void CommandLoop(Session& s, int argumentCount);

}  // namespace qor
