// Text for the programs that read the tidy tables and the HTML report:
// spreadsheets, pandas, R and browsers. They expect UTF-8, numbers they can
// read back exactly, and their own quoting; the data hold bytes as they were
// typed or imported, so every text taken from the data passes through here.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// The bytes as UTF-8: well-formed sequences are kept, every other byte and
// every control character (which no name means to hold) becomes U+FFFD, so
// the result is always valid UTF-8 without control characters.
std::string Utf8Text(std::string_view bytes);

// The shortest decimal text that reads back to the same binary32
// (std::to_chars), as pandas and R read it: "inf", "-inf", and "nan" for
// every NaN.
std::string ShortestFloat(float value);

// A number for people to read: fixed decimals, the integer digits grouped
// in threes by commas ("1,234.50"); "inf", "-inf" and "nan" as they are.
std::string DisplayNumber(float value, int decimals);

// One CSV field by RFC 4180: enclosed in double quotes, with its quotes
// doubled, when it holds a comma, a quote, a carriage return or a line feed;
// as it is otherwise. REQUIRES: text is UTF-8 (Utf8Text).
std::string CsvField(std::string_view text);

// Text for an HTML element or a quoted attribute: &, <, >, " and ' escaped.
// REQUIRES: text is UTF-8 (Utf8Text).
std::string HtmlEscaped(std::string_view text);

}  // namespace qor
