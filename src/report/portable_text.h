// Text for the programs that read the tidy tables and the HTML report:
// spreadsheets, pandas, R and browsers. They expect UTF-8, numbers they can
// read back exactly, and their own quoting; the data hold bytes as they were
// typed or imported, so every text taken from the data passes through here.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// The bytes of a name (or another text of the data) as UTF-8. A text whose
// bytes are UTF-8 (a last sequence cut short by the end of the field
// allowed) keeps its characters as they are; the bytes of any other text
// are read as characters of code page 437, the program's own (its title
// box is drawn in it): 0x80..0xFF as the letters and box characters of
// that page. Control bytes, C1 controls and the bytes of a cut sequence
// are read as that page's symbols in either case (0x01 a smiling face,
// 0x7F a house, 0x00 as U+2400). So the result is valid UTF-8 without
// control characters, and names that differ in their bytes differ in their
// text too, bar a UTF-8 text that code page 437 can spell as well (C3 A9
// and 82 are both e acute).
std::string Utf8Text(std::string_view bytes);

// The shortest decimal text that reads back to the same binary32
// (std::to_chars), as pandas and R read it: "inf", "-inf", and "nan" for
// every NaN.
std::string ShortestFloat(float value);

// A number for people to read, as the text reports round it (an F field of
// the layout templates: the given decimals, at most 7 significant digits),
// with its integer digits grouped in threes by commas and a 0 before a
// point that would lead: "1,234.50", "0.25"; "inf", "-inf" and "nan" as
// they are.
std::string DisplayNumber(float value, int decimals);

// One CSV field by RFC 4180: enclosed in double quotes, with its quotes
// doubled, when it holds a comma, a quote, a carriage return or a line feed;
// as it is otherwise. REQUIRES: text is UTF-8 (Utf8Text).
std::string CsvField(std::string_view text);

// A text cell of a table for spreadsheets: a text that a spreadsheet would
// run as a formula (one that begins with =, +, -, @, a tab or a carriage
// return) gets a single quote before it and is enclosed in double quotes,
// as OWASP advises against CSV injection; any other text as CsvField.
// Numbers are not texts and never pass through here: -12.5 stays a number.
// REQUIRES: text is UTF-8 (Utf8Text).
std::string CsvTextField(std::string_view text);

// Text for an HTML element or a quoted attribute: &, <, >, " and ' escaped.
// REQUIRES: text is UTF-8 (Utf8Text).
std::string HtmlEscaped(std::string_view text);

}  // namespace qor
