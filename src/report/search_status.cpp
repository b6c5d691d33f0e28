#include "report/search_status.h"

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"

namespace qor {

namespace {

// The figures are sentence words, not columns: they take the digits they
// need and no padding beyond their field.
constexpr Overflow kWords = Overflow::kWiden;

// One style's sentences, in the order of SearchOutcome (kNone has none).
// stoppedAtZero is the stopped sentence for a gap of 0 below a bound above
// 0, which a programme of NPV 0 leaves.
struct StatusSentences {
  Layout proved;
  Layout noneFits;
  Layout stopped;
  Layout stoppedAtZero;
  Layout stoppedNoneFound;
};

struct StatusTemplates {
  const StatusSentences report{
      Layout(R"t((' ','OPTIMUM PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV'))t"),
      Layout(R"t((' ','SEARCH COMPLETE: NO PROGRAMME FITS EVERY BUDGET, SO NONE IS CHOSEN'))t"),
      Layout(R"t((' ','SEARCH STOPPED: THE NPV IS AT MOST ',F5.2,' % BELOW THE BEST POSSIBLE (BOUND ',F4.2,')'))t", kWords),
      Layout(R"t((' ','SEARCH STOPPED: NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE ',F4.2))t", kWords),
      Layout(R"t((' ','SEARCH STOPPED BEFORE ANY PROGRAMME WITHIN THE LIMITS WAS FOUND'))t"),
  };
  const StatusSentences csv{
      Layout(R"t(('"OPTIMUM PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV"'))t"),
      Layout(R"t(('"SEARCH COMPLETE: NO PROGRAMME FITS EVERY BUDGET, SO NONE IS CHOSEN"'))t"),
      Layout(R"t(('"SEARCH STOPPED: THE NPV IS AT MOST ',F5.2,' % BELOW THE BEST POSSIBLE (BOUND ',F4.2,')"'))t", kWords),
      Layout(R"t(('"SEARCH STOPPED: NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE ',F4.2,'"'))t", kWords),
      Layout(R"t(('"SEARCH STOPPED BEFORE ANY PROGRAMME WITHIN THE LIMITS WAS FOUND"'))t"),
  };
  const StatusSentences tabbed{
      Layout(R"t(('OPTIMUM PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV'))t"),
      Layout(R"t(('SEARCH COMPLETE: NO PROGRAMME FITS EVERY BUDGET, SO NONE IS CHOSEN'))t"),
      Layout(R"t(('SEARCH STOPPED: THE NPV IS AT MOST ',F5.2,' % BELOW THE BEST POSSIBLE (BOUND ',F4.2,')'))t", kWords),
      Layout(R"t(('SEARCH STOPPED: NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE ',F4.2))t", kWords),
      Layout(R"t(('SEARCH STOPPED BEFORE ANY PROGRAMME WITHIN THE LIMITS WAS FOUND'))t"),
  };
};

const StatusTemplates& Templates() {
  static const StatusTemplates t;
  return t;
}

const StatusSentences& SentencesOf(StatusStyle style) {
  const StatusTemplates& t = Templates();
  switch (style) {
    case StatusStyle::kCsv: return t.csv;
    case StatusStyle::kTabbed: return t.tabbed;
    case StatusStyle::kReport: break;
  }
  return t.report;
}

}  // namespace

void WriteSearchStatus(Session& s, int channel, StatusStyle style, const MethodStatus& status) {
  const StatusSentences& t = SentencesOf(style);
  switch (status.outcome) {
    case SearchOutcome::kProved:
      Write(s, channel, t.proved);
      break;
    case SearchOutcome::kNoneFits:
      Write(s, channel, t.noneFits);
      break;
    case SearchOutcome::kStopped:
      // The gap is taken of the programme's NPV, and of 0 it is no measure
      // (it shows 0 however far the bound lies above): the bound alone says
      // how good the programme is then.
      if (status.gapPercent == 0.0f && status.bound > 0.0f) {
        Write(s, channel, t.stoppedAtZero, {status.bound});
      } else {
        Write(s, channel, t.stopped, {status.gapPercent, status.bound});
      }
      break;
    case SearchOutcome::kStoppedNoneFound:
      Write(s, channel, t.stoppedNoneFound);
      break;
    case SearchOutcome::kNone:
      break;
  }
}

}  // namespace qor
