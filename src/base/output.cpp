/*
 * Joins layout templates to the session's channels. Writes build complete records before handing
 * them to the channel; the two readers take a line from the default console, one fitting it to a
 * length, the other keeping it whole.
 */
#include "base/output.h"

#include "base/session.h"

namespace qor {

bool Write(Session& s, int channel, const Layout& layout, std::span<const Item> items) {
  return s.channels.Write(channel, layout.Write(items));
}

bool WriteFreeForm(Session& s, int channel, std::string_view text) {
  Records records;
  records.lines.push_back(" " + std::string(text));
  return s.channels.Write(channel, records);
}

std::optional<std::string> ReadAnswer(Session& s, std::size_t length) {
  static const Layout kAnswer(R"t((A))t");
  std::string line;
  if (!s.channels.ReadLine(kDefaultConsole, &line)) return std::nullopt;
  // Sized before the read, since a Target is only a pointer and a length.
  std::string answer(length, ' ');
  kAnswer.Read(line, {Target(answer.data(), answer.size())});
  return answer;
}

std::optional<std::string> ReadFileName(Session& s) {
  std::string line;
  if (!s.channels.ReadLine(kDefaultConsole, &line)) return std::nullopt;
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
  line.resize(n);
  return line;
}

std::string TrimTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string PaddedName(std::string_view name, std::size_t width) {
  std::string shown(name);
  // The test keeps resize from cutting a longer name; 12 characters at width 30 gain 18 blanks.
  if (shown.size() < width) shown.resize(width, ' ');
  return shown;
}

}  // namespace qor
