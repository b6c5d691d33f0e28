/*
 * Turns the origins in the run record and a calendar time into text. The source functions walk the
 * origins in their stored order and pass file names through Utf8Text(); they differ in how they
 * join the parts and word typed input. The date functions print the fields as given, without
 * converting between zones, and share Offset() for the ending. Nothing is kept between calls.
 */
#include "report/run_facts.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/run_record.h"
#include "report/portable_text.h"

namespace qor {

namespace {

// The texts for files end in a blank because callers append the file name directly.
std::string KindText(ProblemOrigin::Kind kind) {
  switch (kind) {
    case ProblemOrigin::Kind::kTyped: return "typed in";
    case ProblemOrigin::Kind::kCommandFile: return "command file ";
    case ProblemOrigin::Kind::kNetworkFile: return "network file ";
    case ProblemOrigin::Kind::kResultsFile: return "project results file ";
  }
  return "";
}

// Puts last before the final part and ", " before the others: three parts a, b, c with " and "
// give "a, b and c". One part comes back alone, and no parts give an empty text.
std::string Joined(const std::vector<std::string>& parts, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? last : ", ";
    text += parts[i];
  }
  return text;
}

// The sign is written separately and the digits come from the absolute value, so -30 gives
// "-00:30"; dividing the signed number would lose the minus in the hours. The form in words begins
// with a blank, since it is appended straight after the time.
std::string Offset(std::int32_t minutes, bool words) {
  if (minutes == 0) return words ? " UTC" : "Z";
  char text[32];
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                std::abs(minutes) / 60, std::abs(minutes) % 60);
  return words ? " (UTC" + std::string(text) + ")" : std::string(text);
}

}  // namespace

std::string SourceTitle(const RunRecord& record) {
  std::vector<std::string> names;
  for (const ProblemOrigin& o : record.origins) {
    names.push_back(o.kind == ProblemOrigin::Kind::kTyped ? "what was typed in"
                                                          : Utf8Text(o.name));
  }
  // Tested before "more" is added, so a record without origins gets this title whatever
  // moreOrigins says.
  if (names.empty()) return "a problem typed in";
  if (record.moreOrigins) names.push_back("more");
  // The size includes "more": a typed origin with further ones fails this test and becomes "what
  // was typed in and more".
  if (names.size() == 1 && record.origins.front().kind == ProblemOrigin::Kind::kTyped) {
    return "a problem typed in";
  }
  return Joined(names, " and ");
}

std::string SourceDescription(const RunRecord& record) {
  std::vector<std::string> parts;
  for (const ProblemOrigin& o : record.origins) {
    std::string part = KindText(o.kind) + Utf8Text(o.name);
    if (o.kind == ProblemOrigin::Kind::kNetworkFile) part += " (NETW)";
    if (o.kind == ProblemOrigin::Kind::kResultsFile) part += " (RXL)";
    parts.push_back(part);
  }
  if (record.moreOrigins) parts.push_back("others");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::string SourceSentence(const RunRecord& record) {
  if (record.origins.empty()) return std::string();
  if (record.origins.size() == 1 && record.origins.front().kind == ProblemOrigin::Kind::kTyped) {
    return "The problem was typed in.";
  }
  std::vector<std::string> parts;
  for (const ProblemOrigin& o : record.origins) {
    // KindText() would give "typed in", which does not fit after "came from", so typed input gets
    // a noun phrase here.
    if (o.kind == ProblemOrigin::Kind::kTyped) {
      parts.push_back("what was typed in");
      continue;
    }
    std::string part = KindText(o.kind) + Utf8Text(o.name);
    if (o.kind == ProblemOrigin::Kind::kNetworkFile) part += " (NETW)";
    if (o.kind == ProblemOrigin::Kind::kResultsFile) part += " (RXL)";
    parts.push_back(part);
  }
  if (record.moreOrigins) parts.push_back("others");
  return "The problem came from " + Joined(parts, " and ") + ".";
}

std::string DateInWords(const CalendarTime& t) {
  static constexpr std::array<const char*, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Month 2 reads entry 1, "February"; a month outside 1 to 12 shows "?" instead of reading beyond
  // the table.
  const char* month = t.month >= 1 && t.month <= 12 ? kMonths[static_cast<std::size_t>(t.month - 1)] : "?";
  char text[96];
  std::snprintf(text, sizeof text, "%d %s %d at %02d:%02d", t.day, month, t.year, t.hour,
                t.minute);
  return text + Offset(t.utcOffsetMinutes, true);
}

std::string IsoDate(const CalendarTime& t) {
  char text[64];
  // Zero padding keeps each field at a fixed width for years 0 to 9999, so dates with the same
  // offset sort as text in time order.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text + Offset(t.utcOffsetMinutes, false);
}

}  // namespace qor
