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

// A name read by ReadAnswer without its trailing blanks.
std::string TrimTrailingBlanks(std::string_view text);

}  // namespace qor
