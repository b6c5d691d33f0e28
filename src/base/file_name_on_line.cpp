#include "base/file_name_on_line.h"

#include <algorithm>
#include <string_view>

#include "base/command_line.h"
#include "base/session.h"

namespace qor {

namespace {

// The reader's token delimiters.
bool IsDelimiter(char c) { return c == ' ' || c == '-' || c == '%'; }

// The next token of columns 1-72 from index *at, as the reader splits the
// line; *at is left on the column after it. False when there is none.
bool NextToken(const InputLine& line, std::size_t* at, std::string_view* token) {
  const std::string_view area = line.Columns(1, kCommandColumns);
  std::size_t start = *at;
  while (start < area.size() && IsDelimiter(area[start])) ++start;
  if (start >= area.size()) return false;
  std::size_t end = start;
  while (end < area.size() && !IsDelimiter(area[end])) ++end;
  *token = area.substr(start, end - start);
  *at = end;
  return true;
}

// The index after the words of a command that takes a file name, or 0 when
// the line holds no such command. The reader's keywords count only where no
// command of the table has the word (a resource may be renamed TIDY); WRIT
// PROB is the table's, beyond the resource commands.
std::size_t EndOfCommandWords(const Session& s) {
  std::size_t at = 0;
  std::string_view first;
  if (!NextToken(s.line, &at, &first)) return 0;
  const Word word(first);
  const std::int32_t command = FindWord(word, 1, kCommandCount, s.commandFirstWord);
  if (command == 0) {
    for (const Word keyword : {Word("TIDY"), Word("HTML"), Word("NETW"), Word("RXL")}) {
      if (word == keyword) return at;
    }
    return 0;
  }
  if (word != Word("WRIT") || command <= kResourceCommands) return 0;
  std::string_view second;
  if (!NextToken(s.line, &at, &second) || Word(second) != Word("PROB")) return 0;
  return at;
}

}  // namespace

int FileNameColumn(const Session& s) {
  const std::size_t end = EndOfCommandWords(s);
  if (end == 0) return 0;
  const std::string_view area = s.line.Columns(1, kCommandColumns);
  const std::size_t start = area.find_first_not_of(' ', end);
  return start == std::string_view::npos ? 0 : static_cast<int>(start) + 1;
}

bool FileNameRunsOn(const Session& s) {
  const std::string& raw = s.rawLine;
  return FileNameColumn(s) != 0 && raw.size() > static_cast<std::size_t>(kCommandColumns) &&
         raw[kCommandColumns - 1] != ' ' && raw[kCommandColumns] != ' ';
}

std::string FileNameOnLine(const Session& s) {
  const int column = FileNameColumn(s);
  const std::string& raw = s.rawLine;
  const std::size_t start = static_cast<std::size_t>(column) - 1;
  if (column == 0 || start >= raw.size()) return std::string();
  const std::size_t stop =
      FileNameRunsOn(s) ? raw.size() : std::min<std::size_t>(raw.size(), kCommandColumns);
  std::string name = raw.substr(start, stop - start);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace qor
