// The project store: the workspaces of all projects but the one in memory,
// one fixed-size record per project in the scratch file "PRJ.$$$" (layout in
// doc/project-store.md). LoadProject and SaveProject keep the workspace and
// the store in agreement; SaveProject completes a project whose editing ends.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/word.h"

namespace qor {

struct Session;

inline constexpr const char* kProjectStoreName = "PRJ.$$$";
inline constexpr std::uint64_t kStoreRecordBytes = 14200;

// An input/output fault on the store. The store holds the only copy of every
// project but the one in memory, so the run cannot go on: the command loop
// catches this, shows what() and shuts down.
class StoreFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the store on its channel at start-up, reusing the file when present.
// False when it cannot be opened (with the reason in *error when given);
// nothing else is changed then.
bool OpenProjectStore(Session& s, std::string* error = nullptr);
// Makes project p the workspace project (saving a dirty workspace first).
// Throws StoreFault.
void LoadProject(Session& s, int p);
// Completes and writes back a dirty workspace and ends the editing of its
// project. Throws StoreFault.
void SaveProject(Session& s);
// Loads project p and copies alternative a's evaluated figures into the
// solution, adding its use per period and per horizon year. Throws
// StoreFault.
void RecordChoice(Session& s, int p, int a);

}  // namespace qor
