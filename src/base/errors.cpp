#include "base/errors.h"

#include <array>
#include <span>
#include <vector>

#include "base/output.h"
#include "base/session.h"

namespace qor {
namespace {

struct Catalogue {
  const char* keyboardHeader;
  const char* commandFileHeader;
  bool bell;
  std::span<const char* const> bodies;  // message n at index n - 1
};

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
constexpr const char* kClass4[] = {
    R"t((' ','*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES ','EXCEEDS CONSTRAINTS ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** RESOURCES REQUIRED FOR PREDETERMINED CHOICES',/,' ','*** AND LOWEST POSSIBLE ALTERNATIVES EXCEED CONSTRAINTS ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** TOO MANY RESOURCES TIME PERIODS AND INTERVALS ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** (4.4) : CAN NOT FIND FEASIBLE FIRST SOLUTION ***',' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t",
    R"t((' ','*** (4.5) : '))t",
};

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
      bodies.emplace_back();
      for (const char* body : c.bodies) bodies.back().emplace_back(body);
    }
  }
};

const ParsedCatalogue& Parsed() {
  static const ParsedCatalogue parsed;
  return parsed;
}

}  // namespace

void ReportError(Session& s, int errorClass, int errorNumber) {
  s.errorCount += 1;
  if (errorClass < 0 || errorClass > 4) errorClass = 0;
  if (s.batchMode != 0 && s.batchErrorCount++ == 0) {
    s.firstErrorClass = errorClass;
    s.firstErrorNumber = errorNumber;
    s.firstErrorLine = std::string(s.line.Columns(1, kLineColumns));
  }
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
  if (keyboard || commandFile) {
    std::vector<Item> items;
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
}

}  // namespace qor
