/*
 * Turns an error's class and number into two reports: message records on the terminal and a
 * one-line diagnostic on standard error. The message templates are fixed data serving both: they
 * are parsed once into layouts for the terminal, and their quoted words are cut out again for the
 * diagnostic. ReportError first updates the session's counts and saved texts, then writes the
 * header if the input channel calls for one, then the body, then flushes, and sends the diagnostic
 * last. The class picks the catalogue entry and the number picks the body, so the order of the
 * tables is what gives each message its number.
 */
#include "base/errors.h"

#include <array>
#include <span>
#include <vector>

#include "base/diagnostics.h"
#include "base/output.h"
#include "base/session.h"

namespace qor {
namespace {

// The templates of one error class. The span only refers to its array, so the array must have
// static storage, as the ones below do.
struct Catalogue {
  const char* keyboardHeader;
  const char* commandFileHeader;
  bool bell;
  std::span<const char* const> bodies;  // message n at index n - 1
};

// Position decides the number: the second entry is (0.2). Append new messages at the end, since
// inserting one renumbers those after it.
constexpr const char* kClass0[] = {
    R"t((' ','*** UNRECOGNIZABLE COMMAND ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NUMERIC DATA EXPECTED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** ALPHANUMERIC DATA EXPECTED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NOT ENOUGH DATA FOR THIS COMMAND',/,' ','*** OR UNRECOGNIZABLE OPTION ***',/,' ','*** INPUT WILL BE IGNORED  ***',/))t",
    R"t((' ','*** INVALID DATA IN A NUMERIC FIELD ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
};
constexpr const char* kClass1[] = {
    R"t((' ','*** TOO MANY TIME PERIODS ***',/,' ','*** EXTRA DATA TO BE IGNORED ***',/))t",
    R"t((' ','*** TIME PERIODS MUST BE DEFINED ','BEFORE CONSTRAINTS CAN BE DEFINED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** CONSTRAINT MISSING FOR SOME TIME PERIODS ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** INVALID NUMBER OF INCREMENTS FOR SOLUTION ***',/,' ','*** DEFAULT VALUE WILL BE USED ***',/))t",
    R"t((' ','*** CONSTRAINT LEVEL IS INVALID ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** RESOURCE NUMBER INVALID ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** INVALID RESOURCE NAME ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
};
constexpr const char* kClass2[] = {
    R"t((' ','*** INVALID PROJECT NAME ***',/,' ','** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** INVALID ALTERNATIVE NAME ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NO ALTERNATIVE HAS BEEN DEFINED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NO PROJECT HAS BEEN DEFINED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NO TIME PERIODS HAVE BEEN DEFINED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NO RESOURCES HAVE BEEN DEFINED ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** TIME PERIODS ARE NOT PROPERLY DEFINED ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
};
constexpr const char* kClass3[] = {
    R"t((' ','*** INVALID TYPE OF PROJECT ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** GIVE PROJECT NAME BEFORE DEFINING DATA ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** TOO MANY YEARS OF DATA GIVEN ***',/,' ','*** EXTRA DATA TO BE IGNORED ***',/))t",
    R"t((' ','*** GIVE ALTERNATIVE NAME BEFORE DEFINING DATA ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** PROJECT YEAR AFTER WHICH DELAY OCCURS ','IS INVALID ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** LENGTH OF DELAY IS TOO LONG ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** TOO MANY PROJECTS DEFINED ***',/,' ','*** EXTRA DATA TO BE IGNORED ***',/))t",
    R"t((' ','*** TOO MANY ALTERNATIVES DEFINED ***',/,' ','*** EXTRA DATA TO BE IGNORED ***',/))t",
    R"t((' ','*** TOO MANY RESOURCES PROVIDED ***',/,' ','*** EXTRA DATA TO BE IGNORED ***',/))t",
    R"t((' ','*** PENALTY TABLE IS INVALID FOR NON-ONGOING',' PROJECTS ***',/,' ','*** INPUT WILL BE IGNORED ***',/))t",
    R"t((' ','*** NPV HAS NOT BEEN ENTERED ***',/,' ','*** ENTER AS ONLY NUMBER IN LINE ***',/))t",
};
// The last two bodies carry their number in the text, and QuotedTexts takes it off. Nothing else
// is left of (4.5), so its ErrorText is empty and callers must cope with that.
constexpr const char* kClass4[] = {
    R"t((' ','*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES ','EXCEEDS CONSTRAINTS ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES',/,' ','*** AND LOWEST POSSIBLE ALTERNATIVES EXCEED CONSTRAINTS ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** TOO MANY RESOURCES TIME PERIODS AND INTERVALS ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** (4.4) : CAN NOT FIND FEASIBLE FIRST SOLUTION ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** (4.5) : '))t",
};

// Indexed by class, while the class digit is also written into each header, so entries can't be
// reordered alone. The bell flag must agree with the header: true exactly where the header has an
// A1 before the I2.
const std::array<Catalogue, 5> kCatalogue = {{
    {R"t((/,' ','*** ERROR (0.',I2,') :',/,' ','INPUT  =',18A4))t",
     R"t((/,' ','*** ERROR (0.',I2,') ON INPUT LINE ',2A4,':',/,' ','INPUT =',18A4))t", false,
     kClass0},
    {R"t((/,' ',A1,'*** ERROR (1.',I2,') :',/,' ','INPUT  =',18A4))t",
     R"t((/,' ',A1,'*** ERROR (1.',I2,') ON INPUT LINE ',2A4,':',/,' ','INPUT =',18A4))t", true,
     kClass1},
    {R"t((/,' ',A1,'*** ERROR (2.',I2,') :',/,' ','INPUT  =',18A4))t",
     R"t((/,' ',A1,'*** ERROR (2.',I2,') ON INPUT LINE ',2A4,':',/,' ','INPUT =',18A4))t", true,
     kClass2},
    {R"t((/,' ',A1,'*** ERROR (3.',I2,') :',/,' ','INPUT  =',18A4))t",
     R"t((/,' ',A1,'*** ERROR (3.',I2,') ON INPUT LINE ',2A4,':',/,' ','INPUT =',18A4))t", true,
     kClass3},
    {R"t((/,' ','**** ERROR (4.',I2,') :',/,' ','INPUT  =',18A4))t",
     R"t((/,' ','**** ERROR (4.',I2,') ON INPUT LINE ',2A4,':',/,' ','INPUT =',18A4))t", false,
     kClass4},
}};

// The templates above parsed once, in the same arrangement.
struct ParsedCatalogue {
  std::vector<Layout> keyboardHeader, commandFileHeader;
  std::vector<std::vector<Layout>> bodies;
  ParsedCatalogue() {
    for (const Catalogue& c : kCatalogue) {
      keyboardHeader.emplace_back(c.keyboardHeader);
      commandFileHeader.emplace_back(c.commandFileHeader);
      // Starts the inner list of this class, so that bodies[c][n - 1] matches message n of class
      // c.
      bodies.emplace_back();
      for (const char* body : c.bodies) bodies.back().emplace_back(body);
    }
  }
};

const ParsedCatalogue& Parsed() {
  // Built at the first report and then shared. A malformed template makes the Layout constructor
  // throw, so a mistake in any template shows up at the first error reported, whatever its class.
  static const ParsedCatalogue parsed;
  return parsed;
}

// The texts of a message template between its quotes, without the
// asterisks and blanks around them; a lone blank (the carriage control) is
// no text.
std::vector<std::string> QuotedTexts(std::string_view layout) {
  // Quotes are paired off from left to right. A doubled apostrophe inside a literal, which Layout
  // reads as one character, would split the text in two here.
  std::vector<std::string> texts;
  std::size_t i = 0;
  while ((i = layout.find('\'', i)) != std::string_view::npos) {
    const std::size_t end = layout.find('\'', i + 1);
    if (end == std::string_view::npos) break;
    std::string_view text = layout.substr(i + 1, end - i - 1);
    // Moves past the closing quote before the skip below, so a blank literal can't hold the loop
    // in place.
    i = end + 1;
    const std::size_t from = text.find_first_not_of("* ");
    if (from == std::string_view::npos) continue;
    text = text.substr(from, text.find_last_not_of("* ") + 1 - from);
    // "(4.4) : CAN NOT ..." carries its own number.
    if (text.size() >= 7 && text[0] == '(' && text.substr(4, 3) == ") :") {
      // Drops the seven characters of "(4.4) :" and then the blanks. When nothing follows,
      // find_first_not_of gives npos, and the min turns that into an empty text instead of an
      // out-of-range substr.
      text = text.substr(7);
      text = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
    if (!text.empty()) texts.emplace_back(text);
  }
  return texts;
}

}  // namespace

// For (1.2) the template gives three texts; the last is dropped and the others join to "TIME
// PERIODS MUST BE DEFINED BEFORE CONSTRAINTS CAN BE DEFINED". A class outside 0 to 4 is read as
// class 0.
std::string ErrorText(int errorClass, int errorNumber) {
  if (errorClass < 0 || errorClass > 4) errorClass = 0;
  const std::span<const char* const> bodies = kCatalogue[static_cast<std::size_t>(errorClass)].bodies;
  const std::size_t body = errorNumber < 1 || errorNumber > static_cast<int>(bodies.size())
                               ? 0
                               : static_cast<std::size_t>(errorNumber - 1);
  std::vector<std::string> texts = QuotedTexts(bodies[body]);
  // The last text says what happens to the input ("INPUT WILL BE IGNORED").
  if (texts.size() >= 2) texts.pop_back();
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

void ReportError(Session& s, int errorClass, int errorNumber, std::string_view what) {
  s.errorCount += 1;
  // Corrected here too, because the class is printed and indexes the tables below. The number is
  // printed as given: (3.12) keeps that number but has the words of (3.1).
  if (errorClass < 0 || errorClass > 4) errorClass = 0;
  std::string diagnostic = PositionText(s.position) + ": error (" + std::to_string(errorClass) +
                           "." + std::to_string(errorNumber) + "): ";
  const std::string text = ErrorText(errorClass, errorNumber);
  diagnostic += text;
  if (what.empty()) {
    // Only the command columns are quoted, and an entirely blank line is left out.
    std::string_view line = s.line.Columns(1, kCommandColumns);
    if (line.find_first_not_of(' ') != std::string_view::npos) {
      diagnostic += (text.empty() ? "" : ": ") + std::string("on the line ") + Quoted(line);
    }
  } else {
    diagnostic += (text.empty() ? "" : ": ") + std::string(what);
  }
  // The first diagnostic is kept for good, whereas lastError is replaced by each report.
  if (s.reportedErrorCount++ == 0) s.firstErrorDiagnostic = diagnostic;
  s.lastError = "(" + std::to_string(errorClass) + "." + std::to_string(errorNumber) + ") " + text;

  const std::size_t c = static_cast<std::size_t>(errorClass);
  const ParsedCatalogue& parsed = Parsed();
  const std::vector<Layout>& bodies = parsed.bodies[c];
  // The header shows the number asked for; an unlisted one shows body 1.
  const std::size_t body =
      errorNumber < 1 || errorNumber > static_cast<int>(bodies.size())
          ? 0
          : static_cast<std::size_t>(errorNumber - 1);

  const bool keyboard = s.inputChannel == kKeyboard;
  const bool commandFile = s.inputChannel == kCommandFileChannel;
  // Input from any other channel gets the body without a header.
  if (keyboard || commandFile) {
    std::vector<Item> items;
    // Items must follow the header's fields in order: bell for A1, number for I2, columns 73-80
    // for 2A4, then the line for 18A4. An extra or missing bell would shift them all, and a text
    // landing in I2 prints as asterisks.
    if (kCatalogue[c].bell) items.emplace_back("\a");
    items.emplace_back(static_cast<std::int32_t>(errorNumber));
    if (commandFile) {
      items.emplace_back(s.line.Columns(73, 76));
      items.emplace_back(s.line.Columns(77, 80));
    }
    // The words are views into the line, which outlives the write.
    for (int w = 1; w <= 18; ++w) items.emplace_back(s.line.Columns(4 * w - 3, 4 * w));
    const Layout& header = commandFile ? parsed.commandFileHeader[c] : parsed.keyboardHeader[c];
    Write(s, kTerminal, header, items);
  }
  Write(s, kTerminal, bodies[body]);
  // After the report, so that on one screen the diagnostic follows it.
  s.channels.FlushOutput();
  // The program prefix and line end are added only here, so firstErrorDiagnostic holds neither.
  s.channels.env().WriteError("qor32: " + diagnostic + "\n");
}

}  // namespace qor
