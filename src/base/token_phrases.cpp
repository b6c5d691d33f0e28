#include "base/token_phrases.h"

#include <cmath>
#include <cstdio>

#include "base/command_line.h"
#include "base/diagnostics.h"
#include "base/session.h"

namespace qor {

std::string Ordinal(int n) {
  const int lastTwo = std::abs(n) % 100;
  const int last = std::abs(n) % 10;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    if (last == 1) suffix = "st";
    if (last == 2) suffix = "nd";
    if (last == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

std::string Counted(int n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string TypedToken(const Session& s, int i) {
  if (i < 1 || i > s.tokens.tokenCount || i > kMaxTokens) return std::string();
  const Token& token = s.tokens.token(i);
  std::string text(TokenText(s.line, token));
  // The line's own tokens have their place on it; the reader's stand-ins
  // (END INPU at the end of the input) have only their word.
  if (text.empty() && !token.numeric) text = std::string(token.word.trimmed());
  if (token.numeric && std::signbit(token.number)) text = "-" + text;
  // Control bytes typed into a name show as \xNN, as Quoted() shows them.
  const std::string quoted = Quoted(text);
  return quoted.substr(1, quoted.size() - 2);
}

std::string NthValue(const Session& s, int i, int first) {
  const int place = i - (first > 0 ? first : s.tokens.firstArgument) + 1;
  return "the " + Ordinal(place) + " value, " + TypedToken(s, i);
}

std::string AmountShown(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void WarnUnread(Session& s, int i, std::string_view why, int first) {
  if (i < 1 || i > s.tokens.tokenCount) return;
  std::string what = "the rest of the line is not read, from " + NthValue(s, i, first);
  if (!why.empty()) what += ": " + std::string(why);
  Warn(s, what);
}

}  // namespace qor
