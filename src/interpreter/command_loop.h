// The command loop: sets up an interactive or a batch run, then reads one
// command at a time and hands it to the handler of its command type, until
// BYE, END INPU at the keyboard, or the end of the keyboard input.
#pragma once

namespace qor {

struct Session;

// argumentCount: the command-line words including the program name. False
// when a batch run cannot start (its command file is missing). The loop also
// ends, between commands, when a signal ends the run (EndingSignal).
bool CommandLoop(Session& s, int argumentCount);

// The signal that ends the run, or 0: SIGTERM or SIGHUP, or SIGINT outside a
// search when no person types the input (with a person at a terminal, Ctrl-C
// only drops the line being typed or stops a search).
int EndingSignal(Session& s);

}  // namespace qor
