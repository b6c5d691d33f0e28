// The NPV option switches, "NPV" and "NPV ALL": whether the current project
// (or every project entered from now on) gives its alternatives by an
// entered NPV and their resource needs instead of costs and benefits.
#pragma once

namespace qor {

struct Session;

void SwitchNpvOption(Session& s);

}  // namespace qor
