// The facts of the run that the HTML report and the tidy tables give beside
// the figures: where the problem came from and when its programme was
// chosen, in words for people and in the forms tables take. UTF-8.
#pragma once

#include <string>

#include "base/env.h"

namespace qor {

struct RunRecord;

// The inputs by name, for a title: "planning.txt and PMS_IN.NET", or
// "a problem typed in".
std::string SourceTitle(const RunRecord& record);

// The inputs with what they are: "network file PMS_IN.NET (NETW); command
// file planning.txt", "typed in"; empty when the record holds none.
std::string SourceDescription(const RunRecord& record);

// The inputs in a sentence: "The problem came from network file PMS_IN.NET
// (NETW) and command file planning.txt.", "The problem was typed in.";
// empty when the record holds none.
std::string SourceSentence(const RunRecord& record);

// "3 February 2001 at 04:05 UTC", "3 February 2001 at 14:05 (UTC+10:00)".
std::string DateInWords(const CalendarTime& t);

// ISO 8601: "2001-02-03T04:05:06Z", "2001-02-03T14:05:06+10:00".
std::string IsoDate(const CalendarTime& t);

}  // namespace qor
