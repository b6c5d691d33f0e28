// Numbered error messages. Every fault the program finds in its input or in
// the problem is reported as error (class.number): a header that shows the
// line being worked on (when the input channel calls for one) and the
// message body, on the terminal. Reporting counts the error and changes
// nothing else; what happens to the faulty input is the caller's business.
#pragma once

#include <string>
#include <string_view>

namespace qor {

struct Session;

// A number not listed for its class shows the class's message 1.
//
// Besides the report on the terminal, one diagnostic goes to standard error:
// "qor32: SOURCE:LINE: error (c.n): TEXT: WHAT", where TEXT is the
// message's own words and WHAT says in plain words which word or value
// caused it and what was expected. Without a what, the diagnostic quotes
// the line.
void ReportError(Session& s, int errorClass, int errorNumber, std::string_view what = {});

// The message's own words, as the diagnostic shows them: "TOO MANY YEARS OF
// DATA GIVEN" for (3.3); what the program does about it is left out.
std::string ErrorText(int errorClass, int errorNumber);

}  // namespace qor
