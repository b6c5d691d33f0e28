// Command files (READ INPU, END INPU), the standard options file (STAN
// OPTI), the help file (HELP) and the listing of the command log (SHOW COMM).
#pragma once

namespace qor {

struct Session;

void SwitchCommandFile(Session& s);
void ReadStandardOptions(Session& s);
void ShowHelp(Session& s);
void ShowCommands(Session& s);

}  // namespace qor
