/*
 * Keeps, beside a stored project or alternative name, the token as typed and its source position,
 * and compares later selections with it. The Record functions fill an entry, ForgetAlternativeName
 * empties it, and the WarnOfCut functions only read it. Indexes start at 1, and one outside the
 * tables is silently ignored.
 */
#include "problem/entered_names.h"

#include <string>

#include "base/diagnostics.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

bool ValidProject(int p) { return p >= 1 && p <= kMaxProjects; }
bool ValidAlternative(int a) { return a >= 1 && a <= kMaxAlternatives; }

// The word is copied along with the typed text, so that if the directory's name is replaced later,
// the mismatch shows that this entry no longer describes it.
void Record(Session& s, EnteredName* entry, const Word& word, int token) {
  entry->word = word;
  entry->typed = TypedToken(s, token);
  entry->at = s.position;
}

// "on line 5", or "on line 5 of roads.txt" when that is another input.
std::string WhereText(const Session& s, const SourcePosition& at) {
  std::string text = "on line " + std::to_string(at.line);
  if (at.source != s.position.source) text += " of " + (at.source.empty() ? "<stdin>" : at.source);
  return text;
}

// A warning when the typed token is longer than its word and the entry,
// still holding the word, was typed under another name.
void WarnIfOtherName(Session& s, const EnteredName& entry, const Word& word, int token,
                     const std::string& entryText) {
  // Without a typed name, or with a word that has changed since, there is nothing reliable to
  // compare the token with.
  if (entry.typed.empty() || !(entry.word == word)) return;
  const std::string typed = TypedToken(s, token);
  // BRIDGE2 is longer than the four characters kept and differs from BRIDGE1, so it goes on to the
  // warning; BRID typed in full was not cut and returns here.
  if (typed.size() <= Word::kSize || typed == entry.typed) return;
  Warn(s, typed + " is read as " + std::string(word.trimmed()) + ", " + entryText + " entered as " +
              entry.typed + " " + WhereText(s, entry.at));
}

}  // namespace

// The directory must already hold the new name, since the word is taken from there.
void RecordProjectName(Session& s, int p, int token) {
  ProjectDirectory& d = s.problem.directory;
  if (!ValidProject(p)) return;
  Record(s, &d.projectEntered(p), d.projectName(p), token);
}

void RecordAlternativeName(Session& s, int p, int a, int token) {
  ProjectDirectory& d = s.problem.directory;
  if (!ValidProject(p) || !ValidAlternative(a)) return;
  Record(s, &d.alternativeEntered(p, a), d.alternativeName(p, a), token);
}

void ForgetAlternativeName(Session& s, int p, int a) {
  if (!ValidProject(p) || !ValidAlternative(a)) return;
  s.problem.directory.alternativeEntered(p, a) = EnteredName();
}

void WarnOfCutProjectName(Session& s, int p, int token) {
  const ProjectDirectory& d = s.problem.directory;
  if (!ValidProject(p) || p > d.projectCount) return;
  WarnIfOtherName(s, d.projectEntered(p), d.projectName(p), token, "the project");
}

void WarnOfCutAlternativeName(Session& s, int p, int a, int token) {
  const ProjectDirectory& d = s.problem.directory;
  // The count is read last, so that an out-of-range p never indexes the directory.
  if (!ValidProject(p) || !ValidAlternative(a) || a > d.alternativeCount(p)) return;
  WarnIfOtherName(s, d.alternativeEntered(p, a), d.alternativeName(p, a), token,
                  "the alternative of project " + std::string(d.projectName(p).trimmed()));
}

}  // namespace qor
