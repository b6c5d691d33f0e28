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
  std::string answer(length, ' ');
  kAnswer.Read(line, {Target(answer.data(), answer.size())});
  return answer;
}

std::string TrimTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

}  // namespace qor
