/*
 * Cuts pieces out of the 80-column line and looks words up in tables, with 1-based positions
 * throughout.
 */
#include "base/command_line.h"

#include <algorithm>

namespace qor {

Word InputLine::lineWord(int w) const { return Word(Columns(4 * w - 3, 4 * w)); }

std::string_view InputLine::Columns(int from, int to) const {
  from = std::clamp(from, 1, kLineColumns);
  // The floor of from - 1 makes a reversed range such as 10 to 5 empty instead of negative in
  // length.
  to = std::clamp(to, from - 1, kLineColumns);
  return std::string_view(lineBuffer.data() + (from - 1), static_cast<std::size_t>(to - from + 1));
}

std::string_view TokenText(const InputLine& line, const Token& token) {
  if (token.length <= 0) return std::string_view();
  return line.Columns(token.column, token.column + token.length - 1);
}

std::int32_t FindWord(const Word& word, int from, int to, std::span<const Word> table) {
  if (from < 1 || to < from) return 0;
  // Keeps the scan inside the table when to lies beyond its end.
  to = std::min(to, static_cast<int>(table.size()));
  for (int k = from; k <= to; ++k) {
    if (table[static_cast<std::size_t>(k - 1)] == word) return k;
  }
  return 0;
}

}  // namespace qor
