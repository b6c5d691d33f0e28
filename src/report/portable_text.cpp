#include "report/portable_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qor {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
// Overlong forms, surrogates and values beyond U+10FFFF are not well formed.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(0);
  std::size_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < n) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return n;
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        text += kReplacement;
      } else {
        text += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t n = SequenceLength(bytes.substr(i));
    if (n == 0) {
      text += kReplacement;
      ++i;
      continue;
    }
    // C1 controls (U+0080..U+009F) are control characters too.
    if (c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
      text += kReplacement;
    } else {
      text += bytes.substr(i, n);
    }
    i += n;
  }
  return text;
}

std::string ShortestFloat(float value) {
  if (std::isnan(value)) return "nan";
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (r.ec != std::errc()) return "nan";  // cannot happen: 32 bytes hold any float
  return std::string(buffer, r.ptr);
}

std::string DisplayNumber(float value, int decimals) {
  if (!std::isfinite(value)) return ShortestFloat(value);
  char buffer[64];  // the widest float: 39 integer digits, a sign, decimals
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                               std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return ShortestFloat(value);
  const std::string plain(buffer, r.ptr);
  const std::size_t digitsBegin = plain[0] == '-' ? 1 : 0;
  std::size_t digitsEnd = plain.find('.');
  if (digitsEnd == std::string::npos) digitsEnd = plain.size();
  std::string grouped = plain.substr(0, digitsBegin);
  for (std::size_t i = digitsBegin; i < digitsEnd; ++i) {
    if (i > digitsBegin && (digitsEnd - i) % 3 == 0) grouped += ',';
    grouped += plain[i];
  }
  grouped += plain.substr(digitsEnd);
  return grouped;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace qor
