// A session for the problem-data handlers, fed token lists directly: Enter()
// splits a line at blanks as the reader would for simple lines, recognises
// the command words of the problem commands and calls their handler. A line
// that starts with a number continues the previous command. Errors are read
// back from the terminal output as "c.n".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/command_table.h"
#include "interpreter/owned_session.h"
#include "problem/delay_alternatives.h"
#include "problem/predetermined_choices.h"
#include "problem/problem_data.h"
#include "problem/problem_definition.h"
#include "problem/project_entry.h"
#include "problem/project_store.h"
#include "test_env.h"

namespace qor {

class ProblemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewSession(env);
    ASSERT_TRUE(OpenProjectStore(*s));
  }

  struct Command {
    const char* first;
    const char* second;  // nullptr: a one-word command
    std::int32_t type;
    std::int32_t state;
  };

  // Handles one line as the command loop would: a command that is not data
  // entry first saves a dirty workspace. "LEAVE" stands for any such command
  // without a handler of its own here (a listing, say).
  void Enter(const std::string& text) {
    static const Command kCommands[] = {
        {"PROJ", nullptr, kDataEntry, 1},         {"ALTE", nullptr, kDataEntry, 2},
        {"ANNU", "VALU", kDataEntry, 3},          {"PENA", "TABL", kDataEntry, 4},
        {"DISC", "RATE", kProblemDefinition, 1},  {"TIME", "PERI", kProblemDefinition, 2},
        {"CAPI", nullptr, kProblemDefinition, 3}, {"RECU", nullptr, kProblemDefinition, 4},
        {"RES3", nullptr, kProblemDefinition, 5}, {"PRES", "ALTE", kPredeterminedChoices, 0},
        {"NAME", "RESO", kResourceNames, 0},      {"LEAVE", nullptr, kListProblem, 0},
    };
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s->line.lineBuffer.fill(' ');
    for (std::size_t i = 0; i < upper.size() && i < s->line.lineBuffer.size(); ++i) {
      s->line.lineBuffer[i] = upper[i];
    }

    std::vector<std::string> words;
    std::istringstream in(upper);
    for (std::string w; in >> w;) words.push_back(w);
    TokenList& t = s->tokens;
    t = TokenList();
    t.tokenCount = static_cast<std::int32_t>(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      Token& token = t.token(static_cast<int>(i) + 1);
      const std::string& w = words[i];
      const std::size_t digit = w[0] == '-' ? 1 : 0;
      token.numeric = digit < w.size() && (std::isdigit(static_cast<unsigned char>(w[digit])) ||
                                            w[digit] == '.');
      if (token.numeric) token.number = std::strtof(w.c_str(), nullptr);
      else token.word = Word(w);
    }

    CommandState& c = s->command;
    if (t.token(1).numeric) {
      t.firstArgument = 1;  // continues the previous command
    } else {
      const Command* found = nullptr;
      for (const Command& k : kCommands) {
        const bool word = std::string(k.first).size() <= 4;
        if (words[0] == k.first || (word && Word(words[0]) == Word(k.first))) {
          found = &k;
          break;
        }
      }
      ASSERT_NE(found, nullptr) << "no command " << words[0];
      const bool two = found->second != nullptr && words.size() > 1 &&
                       Word(words[1]) == Word(found->second);
      t.firstArgument = two ? 3 : 2;
      c.commandType = found->type;
      c.commandState = found->state;
    }
    if (s->problem.entry.workspaceDirty != 0 && c.commandType != kDataEntry) SaveProject(*s);
    switch (c.commandType) {
      case kDataEntry: EnterProjectData(*s); break;
      case kProblemDefinition: DefineProblem(*s); break;
      case kPredeterminedChoices: SetPredeterminedChoices(*s); break;
      case kResourceNames: NameResource(*s); break;
      default: break;
    }
  }

  // Enters several lines, one per element.
  void EnterAll(std::initializer_list<const char*> lines) {
    for (const char* l : lines) Enter(l);
  }

  // The errors reported since the last call, as "c.n".
  std::vector<std::string> Errors() {
    // Headers read "ERROR (c. n)" or "ERROR (c.nn)".
    std::vector<std::string> found;
    const std::string& out = env.output();
    const std::string mark = "ERROR (";
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const std::size_t close = out.find(')', at);
      if (close == std::string::npos) break;
      std::string code = out.substr(at + mark.size(), close - at - mark.size());
      code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
      found.push_back(code);
    }
    env.ClearOutput();
    return found;
  }
  using Errs = std::vector<std::string>;

  ProblemData& pd() { return s->problem; }
  ProjectDirectory& dir() { return s->problem.directory; }
  ProjectWorkspace& ws() { return s->problem.workspace; }
  ProblemDefinition& def() { return s->problem.definition; }
  // The yearRow entries 1..n of alternative a.
  std::vector<int> Map(int a, int n) {
    std::vector<int> m;
    for (int i = 1; i <= n; ++i) m.push_back(ws().yearRow(a, i));
    return m;
  }

  TestEnv env;
  std::unique_ptr<Session> s;
};

}  // namespace qor
