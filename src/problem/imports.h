// The imports of project data files: the per-project results file of the
// upstream road-investment model (RXL, default "PMS_IN.QOR") and the network
// file (NETW, default "PMS_IN.NET"). Both replace the project directory with
// the file's projects, numbered from 1, all of type maintenance, their years
// numbered 1, 2, 3, ... in file order.
//
// Both read their file on a channel of their own and leave the command
// reader's input where it was: a command file that holds the keyword goes
// on with its next line. In batch mode they read the default file without
// asking; otherwise they ask for the name on the default console.
//
// Files larger than the data model (more than 400 projects, 17 alternatives
// per project or 20 years per alternative), records that come before their
// parent, and numeric fields that do not hold numbers never reach the
// tables: such records are skipped, each one counted in errorCount, and the
// terminal shows one line per kind of skip with its count before the closing
// "End reading file." line.
#pragma once

namespace qor {

struct Session;

void ImportProjectFile(Session& s);
void ImportNetworkFile(Session& s);

}  // namespace qor
