#include "report/portable_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/layout.h"

namespace qor {

namespace {

// Code page 437 as the PC showed it: the symbols of the control bytes
// 0x00..0x1F (0x00 as the picture of NUL, the page's own being a blank),
// then 0x80..0xFF.
constexpr char32_t kControlSymbols[32] = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kDelete = 0x2302;
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Every code point here lies below U+10000.
void AppendCodePoint(std::string* text, char32_t c) {
  if (c < 0x80) {
    *text += static_cast<char>(c);
  } else if (c < 0x800) {
    *text += static_cast<char>(0xC0 | (c >> 6));
    *text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *text += static_cast<char>(0xE0 | (c >> 12));
    *text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendCodePage437(std::string* text, unsigned char c) {
  if (c < 0x20) {
    AppendCodePoint(text, kControlSymbols[c]);
  } else if (c == 0x7F) {
    AppendCodePoint(text, kDelete);
  } else if (c >= 0x80) {
    AppendCodePoint(text, kUpperHalf[c - 0x80]);
  } else {
    *text += static_cast<char>(c);
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
// Overlong forms, surrogates and values beyond U+10FFFF are not well formed.
// *cut is set when text is the start of a well-formed sequence that it
// ends before the sequence does.
std::size_t SequenceLength(std::string_view text, bool* cut = nullptr) {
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
  const std::size_t present = std::min(n, text.size());
  if (present >= 2 && (byte(1) < low || byte(1) > high)) return 0;
  for (std::size_t i = 2; i < present; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  if (present < n) {
    if (cut != nullptr) *cut = true;
    return 0;
  }
  return n;
}

// A C1 control character (U+0080..U+009F) as the sequence at the start.
bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) < 0xA0;
}

// Whether the text reads as UTF-8: every sequence well formed, bar one that
// the end of the text cuts short (a name cut to its four bytes).
bool ReadsAsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    bool cut = false;
    const std::size_t n = SequenceLength(bytes.substr(i), &cut);
    if (n == 0) return cut;
    i += n;
  }
  return true;
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  const bool utf8 = ReadsAsUtf8(bytes);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = utf8 && c >= 0x80 ? SequenceLength(bytes.substr(i)) : 0;
    if (n == 0 || IsC1Control(bytes.substr(i, n))) {
      // A control character, a byte of a text that is not UTF-8, the bytes
      // of a cut sequence or of a C1 control: one character of the page each.
      const std::size_t count = n == 0 ? 1 : n;
      for (std::size_t k = 0; k < count; ++k) {
        AppendCodePage437(&text, static_cast<unsigned char>(bytes[i + k]));
      }
      i += count;
      continue;
    }
    text += bytes.substr(i, n);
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
  std::string plain = FormatFloat(value, 0, decimals, Overflow::kWiden);
  if (decimals == 0 && !plain.empty() && plain.back() == '.') plain.pop_back();
  const std::size_t digitsBegin = !plain.empty() && plain[0] == '-' ? 1 : 0;
  // The field leaves the 0 out before the point: "-.50".
  if (plain.size() == digitsBegin || plain[digitsBegin] == '.') {
    plain = plain.substr(0, digitsBegin) + "0" + plain.substr(digitsBegin);
  }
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

std::string CsvTextField(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
    return CsvField(text);
  }
  std::string field = "\"'";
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
