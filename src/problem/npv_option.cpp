/*
 * Flips a 0/1 option held in the session, either for all projects or for the one in the workspace,
 * and reports the new state on the report channel.
 */
#include "problem/npv_option.h"

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/problem_data.h"

namespace qor {

void SwitchNpvOption(Session& s) {
  static const Layout kNpvAllOn(R"t((/,' NPV option set for all projects'))t");
  static const Layout kNpvAllOff(R"t((/,' ALL-NPV option switched off'))t");
  static const Layout kNpvOn(R"t((/,' NPV option set for this project'))t");
  static const Layout kNpvOff(R"t((/,' NPV option swicthed off'))t");
  const TokenList& t = s.tokens;
  DataEntryState& entry = s.problem.entry;
  ProjectWorkspace& ws = s.problem.workspace;
  // A number or any other word in second place falls to the else branch, which still flips the
  // current project's option.
  if (t.tokenCount >= 2 && !t.IsNumber(2) && t.WordAt(2) == Word("ALL")) {
    WarnUnread(s, 3, "NPV ALL takes nothing more", 2);
    entry.allProjectsNpvOption = entry.allProjectsNpvOption == 0 ? 1 : 0;
    if (entry.allProjectsNpvOption == 1) {
      // Only switching on reaches the workspace; switching off leaves its option as it stands.
      ws.npvOption = 1;
      Write(s, s.reportChannel, kNpvAllOn);
    } else {
      Write(s, s.reportChannel, kNpvAllOff);
    }
  } else {
    WarnUnread(s, 2,
               "NPV switches the option of the project being entered, NPV ALL that of all "
               "projects",
               2);
    // Any nonzero value becomes 0.
    ws.npvOption = ws.npvOption == 0 ? 1 : 0;
    Write(s, s.reportChannel, ws.npvOption == 1 ? kNpvOn : kNpvOff);
  }
}

}  // namespace qor
