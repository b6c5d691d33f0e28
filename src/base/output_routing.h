// Output routing: SEND OUTP switches the report channel between the
// terminal, the printer channel and a disk file; SAVE switches the save
// transcript, KEEP the command log.
#pragma once

namespace qor {

struct Session;

void SendOutput(Session& s);
void SwitchSaveTranscript(Session& s);
void SwitchCommandLog(Session& s);

}  // namespace qor
