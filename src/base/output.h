// Writing records through a layout template to a channel, and reading the
// answers to the program's questions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/layout.h"

namespace qor {

struct Session;

// False when a file write failed (console writes never fail).
bool Write(Session& s, int channel, const Layout& layout, std::span<const Item> items);
inline bool Write(Session& s, int channel, const Layout& layout,
                  std::initializer_list<Item> items = {}) {
  return Write(s, channel, layout, std::span<const Item>(items.begin(), items.size()));
}

// One record of a blank followed by text, written without a template.
bool WriteFreeForm(Session& s, int channel, std::string_view text);

// Reads one line from the default console input (standard input) as "(A)"
// into a text of the given length: cut after length characters, padded with
// blanks. nullopt when standard input has ended.
std::optional<std::string> ReadAnswer(Session& s, std::size_t length);

// Reads the answer to a question for a file name from the default console
// input: the whole line as typed (up to File::kMaxLineBytes), its trailing
// blanks and tabs removed. A name is never cut to the width of a field.
// nullopt when standard input has ended.
std::optional<std::string> ReadFileName(Session& s);

// A name read by ReadAnswer without its trailing blanks.
std::string TrimTrailingBlanks(std::string_view text);

// A name for a message whose template once showed it in a field of width
// characters: blank-completed to that width, and whole when it is longer,
// so that a short name shows as before and a long one is not cut.
std::string PaddedName(std::string_view name, std::size_t width);

}  // namespace qor
