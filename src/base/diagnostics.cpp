/*
 * Builds the position prefix of a message from a channel's name and line count, and writes
 * messages to standard error through Env. Warn() takes the position stored in the session and goes
 * through WarnAt(), which also counts the warning. ReportFatal() and Note() write their text with
 * neither a position nor a count.
 */
#include "base/diagnostics.h"

#include <cstdio>

#include "base/session.h"

namespace qor {

SourcePosition PositionOf(const Session& s, int channel) {
  SourcePosition at;
  if (channel == kKeyboard || channel == kDefaultConsole) {
    at.source = "<stdin>";
  } else {
    at.source = s.channels.Name(channel);
    // Closing a channel clears its name, so an unconnected channel 9 shows as <channel 9>.
    if (at.source.empty()) at.source = "<channel " + std::to_string(channel) + ">";
  }
  at.line = s.channels.LinesRead(channel);
  return at;
}

std::string PositionText(const SourcePosition& at) {
  std::string text = at.source.empty() ? std::string("<stdin>") : at.source;
  if (at.line > 0) text += ":" + std::to_string(at.line);
  return text;
}

std::string WhereText(const SourcePosition& at) {
  return at.line > 0 ? PositionText(at) + ": " : std::string();
}

void Warn(Session& s, std::string_view what) { WarnAt(s, s.position, what); }

void WarnAt(Session& s, const SourcePosition& at, std::string_view what) {
  s.warningCount += 1;
  // What the screen shows so far comes first, so that at a terminal the
  // warning stands after the line it is about.
  s.channels.FlushOutput();
  s.channels.env().WriteError("qor32: " + PositionText(at) + ": warning: " + std::string(what) +
                              "\n");
}

void ReportFatal(Session& s, std::string_view text) {
  s.channels.env().WriteError("qor32: " + std::string(text) + "\n");
}

void Note(Session& s, std::string_view text) {
  s.channels.env().WriteError("qor32: " + std::string(text) + "\n");
}

// Only blanks are trimmed at the end: a trailing tab stays and shows as \x09.
std::string Quoted(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  std::string quoted = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, because bytes from 0x80 up, as in UTF-8 text, could otherwise compare as negative
    // and be escaped like control bytes.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      quoted += code;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace qor
