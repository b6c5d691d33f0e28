// Numbered error messages. Every fault the program finds in its input or in
// the problem is reported as error (class.number): a header that shows the
// line being worked on (when the input channel calls for one) and the
// message body, on the terminal. Reporting counts the error and changes
// nothing else; what happens to the faulty input is the caller's business.
#pragma once

namespace qor {

struct Session;

// A number not listed for its class shows the class's message 1.
void ReportError(Session& s, int errorClass, int errorNumber);

}  // namespace qor
