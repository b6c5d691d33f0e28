// HTML: what the page must hold whatever browser reads it (its checks in a
// real browser are tests/html_report_browser.sh): escaped data, nothing
// that runs or is fetched, one limit line and one use bar per budget, the
// binding budgets, the figures as the text report rounds them, how the
// optimisation ended, EXPL's findings for this programme only, and the
// sweep with every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "programme_fixture.h"
#include "report/html_report.h"
#include "report/portable_text.h"
#include "report/solution_report.h"

namespace qor {
namespace {

// Starts each new search one character after the last hit, so hits that overlap would each count.
// The tests use it with markup fragments, where the count stands for the number of elements drawn.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The text between the first `from` and the next `to` after it.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  // The result begins with `from` itself and stops just before `to`, so a count of `from` in it
  // includes the opening one. Without a later `to` it runs to the end of the text. A missing
  // `from` gives a marker text, which a failing check then prints, naming what was sought.
  const std::size_t a = text.find(from);
  if (a == std::string::npos) return "<no " + from + ">";
  const std::size_t b = text.find(to, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Runs the HTML command on a session that the test has filled by hand, and hands back the page as
// one string. No optimisation runs here: a test sets the solution, explanation or sweep directly,
// then looks for fragments of markup.
class HtmlReportTest : public ProgrammeTest {
 protected:
  // The command is given without a file name, so the writer asks for one and takes the queued
  // answer. A test may call this again after changing the session: the second page is written
  // under the same name and its content returned. A missing file is reported by EXPECT, so the
  // test goes on.
  std::string RunHtml() {
    SetCommand({"HTML"});
    env.AddInput("report.html");
    WriteHtmlReport(*s);
    EXPECT_TRUE(env.HasFile("report.html")) << env.output();
    return env.FileContent("report.html");
  }
};

// The example has two resources and two budget periods, so each of the two charts must hold two
// limit lines and two bars.
TEST_F(HtmlReportTest, OneLimitAndOneUseBarPerResourceAndPeriod) {
  SetExample();
  const std::string page = RunHtml();
  EXPECT_EQ(Count(page, "<svg class=\"budget-chart\""), 2u);
  for (const char* resource : {"data-resource=\"1\"", "data-resource=\"2\""}) {
    const std::string chart = Between(page, resource, "</svg>");
    EXPECT_EQ(Count(chart, "<line class=\"limit\""), 2u) << resource;
    // The class value is left open on purpose: the fragment matches a bar of class `used` and one
    // of class `used over` alike, so a bar beyond its limit still counts.
    EXPECT_EQ(Count(chart, "<rect class=\"used"), 2u) << resource;
    EXPECT_EQ(Count(chart, "data-period=\"2\""), 2u) << resource;
  }
  EXPECT_NE(env.output().find("\nFile report.html written.\n"), std::string::npos);
}

// Puts markup characters into a project name, an alternative name and a resource name. The absence
// checks also require that the page's own markup has no `<b>` element and no script element, or
// they would fail on that instead.
TEST_F(HtmlReportTest, DataTextsAreEscaped) {
  SetExample();
  s->problem.directory.projectName(1) = Word("<b>&");
  s->problem.directory.alternativeName(1, 1) = Word("\"'\xFF>");
  // The tag is split over two words of the name and comes together only when the page joins them,
  // so escaping has to hold for the joined heading.
  def().resourceName(1) = {Word("<scr"), Word("ipt>"), Word("X")};
  const std::string page = RunHtml();
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<scr"), std::string::npos);
  EXPECT_NE(page.find("<td>&lt;b&gt;&amp;</td>"), std::string::npos);
  // 0xFF is not UTF-8: code page 437 reads it as a no-break space.
  EXPECT_NE(page.find("<td>&quot;&#39;\xC2\xA0&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("<h3>&lt;script&gt;X</h3>"), std::string::npos);
}

// The banned fragments are sought in the whole page, styles and drawings included. Even a
// namespace address written in an svg element would fail on `http`.
TEST_F(HtmlReportTest, NothingRunsAndNothingIsFetched) {
  SetExample();
  const std::string page = RunHtml();
  for (const char* banned : {"<script", "src=", "href=", "url(", "@import", "http", "<link",
                             "<iframe", "<object", "<embed", "<img"}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  // No event handler attribute (" onload=", " onclick=", ...).
  for (std::size_t at = page.find(" on"); at != std::string::npos; at = page.find(" on", at + 1)) {
    // Steps over the three characters of " on" and then over lower-case letters. Only a word with
    // at least one letter after "on" and an equals sign straight behind it counts as a handler: "
    // onload=" fails, while " on the" and " only " pass.
    std::size_t end = at + 3;
    while (end < page.size() && page[end] >= 'a' && page[end] <= 'z') ++end;
    EXPECT_FALSE(end > at + 3 && end < page.size() && page[end] == '=') << page.substr(at, 20);
  }
  // Every line is UTF-8 without control characters.
  std::size_t start = 0;
  // The page is cut at its line feeds first because Utf8Text turns control characters, the line
  // feed among them, into visible signs. A whole page would therefore never compare equal.
  for (std::size_t end = page.find('\n'); end != std::string::npos;
       start = end + 1, end = page.find('\n', start)) {
    const std::string line = page.substr(start, end - start);
    // Utf8Text leaves printable UTF-8 as it is and changes anything else, so a line that comes
    // back unchanged held nothing to convert.
    EXPECT_EQ(Utf8Text(line), line);
  }
}

// Covers both sides of the threshold: with a limit of 100, a use of 99 leaves exactly 1 % and
// binds; with a limit of 50, a use of 49 leaves 2 % and does not. A use above the limit binds too.
TEST_F(HtmlReportTest, BindingBudgetsAreThoseWithinOnePercentOfTheLimit) {
  SetExample();
  struct Case { int r, k; float used; bool binding; };
  const Case kCases[] = {
      {1, 1, 99.0f, true},    // slack exactly 1 % of the limit
      {1, 2, 49.0f, false},   // slack 2 %
      {2, 1, 21.0f, true},    // beyond the limit
      {2, 2, 9.95f, true},
  };
  // All four uses are set before the one page is written, so the section must sort them out
  // together: three rows, with capital in 2003 the one left out.
  for (const Case& c : kCases) sol().periodUse(c.r, c.k) = c.used;
  const std::string binding = Between(RunHtml(), "<section id=\"binding\">", "</section>");
  // Rows carry no class here because the session has no explanation. With EXPL's findings the
  // table has another form, in which a binding row opens with `<tr class="binds">`.
  EXPECT_EQ(Count(binding, "<tr><td>"), 3u) << binding;
  EXPECT_NE(binding.find("<td>CAPITAL</td><td>2001 to 2002</td>"), std::string::npos);
  EXPECT_EQ(binding.find("<td>CAPITAL</td><td>2003</td>"), std::string::npos);
  EXPECT_NE(binding.find("<td>RECURRENT</td><td>2003</td>"), std::string::npos);
}

TEST_F(HtmlReportTest, UseBeyondTheLimitIsMarked) {
  SetExample();
  sol().periodUse(2, 1) = 21.0f;
  const std::string chart = Between(RunHtml(), "data-resource=\"2\"", "</svg>");
  EXPECT_EQ(Count(chart, "<rect class=\"used over\" data-period=\"1\""), 1u) << chart;
  // Counted without a period, so that the mark on period 1 is also shown to be the only one in the
  // chart.
  EXPECT_EQ(Count(chart, "class=\"used over\""), 1u);
}

// One fragment for each part of the page, with the example as it is set up. Without a sweep the
// sweep's section is still there, but hidden and empty, while the explanation's section is present
// even though EXPL has not run.
TEST_F(HtmlReportTest, PageGivesTheProblemAndTheProgramme) {
  SetExample();
  const std::string page = RunHtml();
  for (const char* part :
       {"<section id=\"problem\">", "<section id=\"status\">", "<section id=\"budgets\">",
        "<section id=\"binding\">", "<section id=\"programme\">",
        "<section id=\"budget-sweep\" hidden></section>", "<dd>12.0 %<small>",
        "<dd>181.25<small>", "<strong class=\"method\">TOTE</strong>",
        "<tr><td>R001</td><td>OVER</td><td>works</td><td class=\"n\">150.250</td>",
        "<td class=\"n\">12.02</td>", "data-outcome=\"proved\"",
        "<section id=\"explanation\">"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // The closing tag and its line feed are 8 characters, so this holds only when nothing follows
  // them.
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

TEST_F(HtmlReportTest, NoFileBeforeAnOptimisation) {
  SetExample();
  // Puts the solution in the state that the writer takes as no optimisation yet.
  sol().lastMethodIndex = 1;
  SetCommand({"HTML"});
  env.AddInput("report.html");
  WriteHtmlReport(*s);
  EXPECT_FALSE(env.HasFile("report.html"));
  // The queued name is still unread: the command must refuse before it asks for a file name, not
  // after.
  EXPECT_EQ(env.inputLeft(), 1u);
  EXPECT_NE(env.output().find("No optimisation has been run"), std::string::npos);
}

// The three totals of the text report's ALL PROJECTS line.
std::vector<std::string> TextReportTotals(const std::string& report) {
  // The label is 12 characters long, which is where the 12 below comes from. The rest of that line
  // is then split at its blanks, however many stand between two figures. A report without the line
  // gives an empty list, which the caller's size check catches.
  const std::size_t at = report.find("ALL PROJECTS");
  std::vector<std::string> totals;
  if (at == std::string::npos) return totals;
  std::string line = report.substr(at + 12, report.find('\n', at) - at - 12);
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    // The last figure on the line has no blank after it; `end` is then npos, the figure takes the
    // rest of the line and the loop ends.
    const std::size_t end = line.find(' ', start);
    totals.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    i = end == std::string::npos ? line.size() : end;
  }
  return totals;
}

std::string WithoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

// A total whose shortest decimal form rounds another way at three decimals
// than the F13.3 field of the text report: the page must show the report's.
TEST_F(HtmlReportTest, TotalsAreThoseOfTheTextReport) {
  SetExample();
  // R002 adds 31 to this, making 12462.619140625. Rounded straight to three decimals that is
  // 12462.619, but rounded at the 7th significant digit it is 12462.62, shown as 12462.620.
  sol().selectedNpv(1) = 12431.619140625f;
  // The two capital figures add up to about 10000.001, where seven significant digits reach only
  // to the second decimal. The third decimal again depends on how the rounding is done.
  sol().selectedPvCapital(1) = 0.0015f;
  sol().selectedPvCapital(2) = 9999.9995f;
  // The report goes to the console output and is picked apart before the page is written, so the
  // HTML command's own messages cannot mix with it.
  WriteSolutionReport(*s, sol().MethodWord(), ReportEnd::kPlain);
  const std::vector<std::string> report = TextReportTotals(env.output());
  ASSERT_EQ(report.size(), 3u) << env.output();
  const std::string total = Between(RunHtml(), "<tr class=\"total\">", "</tr>");
  std::vector<std::string> cells;
  for (std::size_t at = total.find("class=\"n\">"); at != std::string::npos;
       at = total.find("class=\"n\">", at + 1)) {
    // The opening text `class="n">` is 10 characters long; the figure runs from there to the next
    // tag.
    const std::size_t begin = at + 10;
    cells.push_back(WithoutCommas(total.substr(begin, total.find('<', begin) - begin)));
  }
  // The page's row may hold more figures than the report's line. The first three are compared with
  // it, in the same order.
  ASSERT_GE(cells.size(), 3u) << total;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(cells[i], report[i]) << i;
  // Pins the figure itself: the loop above would also pass if the report and the page both rounded
  // the other way.
  EXPECT_EQ(report[0], "12462.620");
}

// One way for an optimisation to end. `set` turns the fresh example into that state and is a plain
// function pointer, so its lambda can capture nothing. `outcome` is the exact value of the page's
// data-outcome attribute; `shown` and `absent` are texts the page must and must not have.
struct OutcomeCase {
  const char* what;
  void (*set)(Session& s);
  const char* outcome;
  std::vector<const char*> shown;
  std::vector<const char*> absent;
};

TEST_F(HtmlReportTest, StatusSaysHowTheOptimisationEnded) {
  // The enumeration case changes nothing, so the example as set up must already read as a finished
  // total enumeration. In the two stopped searches the bound is given each time, but a stored gap
  // of 0 leaves the percentage out.
  const OutcomeCase kCases[] = {
      {"an exact search that proved",
       [](Session& s) { s.problem.solution.status.outcome = SearchOutcome::kProved; },
       "proved", {"the exact search", "Proved the best"}, {}},
      {"an exact search stopped",
       [](Session& s) {
         // The page must give the stored gap and not work one out: a bound of 200 is only about
         // 10.34 % above the example's 181.25, yet 10.50 % is expected.
         s.problem.solution.status = {SearchOutcome::kStopped, 200.0f, 10.5f};
       },
       "stopped",
       {"Stopped before the search was finished", "at most 10.50 % below",
        "an NPV above 200.00"},
       {"Proved"}},
      {"an exact search stopped at a programme of NPV 0",
       [](Session& s) { s.problem.solution.status = {SearchOutcome::kStopped, 50.0f, 0.0f}; },
       "stopped", {"no programme within the limits has an NPV above 50.00"}, {"at most"}},
      {"a complete enumeration", [](Session&) {}, "proved",
       {"the total enumeration", "judged every combination"}, {}},
      {"a stopped enumeration",
       [](Session& s) { s.run.optimisation.enumerationStopped = true; },
       "enumeration stopped", {"not proved the best"}, {"Proved"}},
      {"the heuristic", [](Session& s) { s.problem.solution.lastMethodIndex = 3; },
       "not proved", {"<strong class=\"method\">VELK</strong>, the heuristic method"},
       {"Proved"}},
      {"a failure",
       [](Session& s) {
         s.run.optimisation.failure = "(4.2) RESOURCES REQUIRED FOR PREDETERMINED CHOICES";
         // No project has an alternative any more, so there is no programme to show: the budgets
         // and the total row go, and the NPV reads "none". The absent text "0.00" makes sure that
         // no empty total appears as a figure.
         for (int p = 1; p <= 2; ++p) s.problem.solution.selectedAlternative(p) = 0;
       },
       "failed",
       {"failed with error (4.2) RESOURCES REQUIRED", "<dd>none<small>"},
       {"<section id=\"budgets\">", "<tr class=\"total\">", "0.00", "Proved"}},
      {"an exact search that found nothing fits",
       [](Session& s) { s.problem.solution.status.outcome = SearchOutcome::kNoneFits; },
       "none fits", {"No programme fits every budget"},
       {"<section id=\"budgets\">", "<tr class=\"total\">"}},
  };
  for (const OutcomeCase& c : kCases) {
    // gtest has already called this once before the test body. It is called again for each case so
    // that none inherits the status, failure or method set by the one before; the enumeration case
    // depends on that.
    SetUp();
    SetExample();
    c.set(*s);
    const std::string page = RunHtml();
    EXPECT_NE(page.find(std::string("data-outcome=\"") + c.outcome + "\""), std::string::npos)
        << c.what;
    const std::string status = Between(page, "<section id=\"status\">", "</section>");
    for (const char* text : c.shown) {
      EXPECT_NE(page.find(text), std::string::npos) << c.what << ": " << text;
    }
    for (const char* text : c.absent) {
      const std::string body = Between(page, "<body>", "</body>");
      // "Proved" is sought only in the status section, since this check is about what is said of
      // the optimisation. The other texts are sought in the whole body, leaving out the head.
      EXPECT_EQ((std::string(text) == "Proved" ? status : body).find(text), std::string::npos)
          << c.what << ": " << text;
    }
    // The tag is left open because the section may carry further attributes. It must be there in
    // every case, even when nothing was chosen.
    EXPECT_NE(page.find("<section id=\"programme\""), std::string::npos) << c.what;
  }
}

// EXPL's findings as the page shows them: measured gains and intervals, the
// solve at the limits as they stand, runner-ups and what brings in the
// projects left at doing nothing; none without an explanation.
TEST_F(HtmlReportTest, ExplanationOfThisProgramme) {
  // The explanation is filled in by hand, so the test fixes how findings are shown and not how
  // EXPL reaches them. The figures still fit the example: 190.00 is 8.75 more than its 181.25.
  SetExample();
  SolutionExplanation& e = s->lastExplanation;
  e.method = "TOTE";
  e.again.made = true;
  e.again.end = SolveEnd::kProved;
  e.again.solved = true;
  e.again.networkNpv = 190.0f;
  e.moreNpv = 8.75f;
  e.changes = {{2, "R002", "SEAL", "BASE"}};
  ExplainedBudget measured;
  measured.resource = "CAPITAL";
  measured.resourceIndex = 1;
  measured.period = 1;
  measured.firstYear = 2001;
  measured.lastYear = 2002;
  measured.limit = 100.0f;
  measured.used = 95.0f;
  measured.slack = 5.0f;
  measured.binding = false;
  measured.gainMeasured = true;
  // A measured gain has equal ends and is shown as one figure, 12.50; the unmeasured one below is
  // shown as "1.00 to 30.00, not proved".
  measured.gainLow = measured.gainHigh = 12.5f;
  measured.haveEstimate = true;
  measured.lpEstimate = 14.0f;
  // Copied from the measured budget, so limit, use and slack stay at 100, 95 and 5. With 5 % slack
  // it is the `binding` flag set below, not the figures, that marks the row.
  ExplainedBudget interval = measured;
  interval.period = 2;
  interval.firstYear = interval.lastYear = 2003;
  interval.binding = true;
  interval.gainMeasured = false;
  interval.gainLow = 1.0f;
  interval.gainHigh = 30.0f;
  interval.haveGainHigh = true;
  // The copy still holds an estimate of 14. The cell must nevertheless read "none", because the
  // flag decides whether the number counts.
  interval.haveEstimate = false;
  e.budgets = {measured, interval};
  ExplainedProject r002;
  r002.project = 2;
  r002.name = "R002";
  r002.chosen = "SEAL";
  r002.runnerUp = "BASE";
  r002.givenUp = 12.5f;
  r002.broughtIn = BroughtIn::kByRaise;
  r002.raisedResource = "CAPITAL";
  r002.raisedPeriod = 1;
  r002.raisePercent = 5;
  // 5 % of the capital limit of 100, shown in brackets after the percentage.
  r002.raiseAmount = 5.0f;
  r002.takenAlternative = "BASE";
  r002.raiseProved = true;
  e.projects = {r002};
  std::string page = RunHtml();
  const std::string binding = Between(page, "<section id=\"binding\">", "</section>");
  for (const char* part :
       {"Gain at 1 % more", "<td class=\"n\">12.50</td><td class=\"n\">14.00</td>",
        "<tr class=\"binds\"><td>CAPITAL</td><td>2003</td>",
        "<td class=\"n\">1.00 to 30.00, not proved</td><td class=\"n\">none</td>",
        "a network NPV of 190.00 (proved the best), 8.75 more than this programme",
        "1 projects change on solving again: R002 SEAL to BASE."}) {
    EXPECT_NE(binding.find(part), std::string::npos) << part << "\n" << binding;
  }
  const std::string programme = Between(page, "<section id=\"programme\">", "</section>");
  EXPECT_NE(programme.find("NPV given up"), std::string::npos);
  EXPECT_NE(programme.find("<td>BASE</td><td class=\"n\">12.50</td>"), std::string::npos)
      << programme;
  EXPECT_NE(page.find("<li><strong>R002</strong> (SEAL): 5 % more CAPITAL in 2001 to 2002 "
                      "(5.00) brings in BASE.</li>"),
            std::string::npos);

  // With the explanation emptied, a second page from the same session must drop every finding and
  // say instead that EXPL has not been run.
  s->lastExplanation = SolutionExplanation();  // set aside, as OPTI does
  page = RunHtml();
  EXPECT_EQ(page.find("Gain at 1 % more"), std::string::npos);
  EXPECT_EQ(page.find("NPV given up"), std::string::npos);
  EXPECT_EQ(page.find("brings in"), std::string::npos);
  EXPECT_NE(page.find("EXPL has not been run for this programme"), std::string::npos);
}

// R001 keeps its alternative OVER but has neither NPV nor capital, and is therefore marked "no
// works": the figures decide, not the alternative's name. The total row then counts one project
// with works out of two.
TEST_F(HtmlReportTest, ProgrammeMarksWorksNoWorksAndFixed) {
  SetExample();
  // The project held by a predetermined choice is listed with the optimisation's results, and the
  // page takes both the "fixed" mark and the sentence on PRES ALTE from there.
  s->run.optimisation.fixedProjects = {2};
  sol().selectedNpv(1) = 0.0f;
  sol().selectedPvCapital(1) = 0.0f;
  const std::string page = RunHtml();
  EXPECT_NE(page.find("<tr class=\"no-works\"><td>R001</td><td>OVER</td><td>no works</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>R002</td><td>SEAL</td><td>works, fixed</td>"),
            std::string::npos);
  EXPECT_NE(page.find("All projects (1 with works)"), std::string::npos);
  EXPECT_NE(page.find("(PRES ALTE) for this optimisation: R002."), std::string::npos);
  // R002 has no road length: its cells stay empty.
  const std::string r002 = Between(page, "<td>R002</td>", "</tr>");
  EXPECT_NE(r002.find("<td class=\"n\">4.000</td><td class=\"n\"></td><td class=\"n\"></td>"),
            std::string::npos) << r002;
}

TEST_F(HtmlReportTest, TitleNamesTheSourceTheDateAndTheVersion) {
  SetExample();
  // The kind of each origin chooses the wording around its name, and two origins are joined by
  // "and" in the title as well as in the sentence.
  s->run.origins = {{ProblemOrigin::Kind::kNetworkFile, "PMS_IN.NET"},
                    {ProblemOrigin::Kind::kCommandFile, "plan.txt"}};
  s->run.optimisation.serial = 1;
  // The test environment's clock gives a fixed moment. The datetime attribute has its seconds; the
  // visible text stops at the minutes.
  s->run.optimisation.at = env.Now();
  std::string page = RunHtml();
  EXPECT_NE(page.find("<h1>Road programme: PMS_IN.NET and plan.txt</h1>"), std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2001-02-03T04:05:06Z\">3 February 2001 at 04:05 "
                      "UTC</time> by QOR-32 version 1.0."),
            std::string::npos);
  EXPECT_NE(page.find("The problem came from network file PMS_IN.NET (NETW) and command file plan.txt."),
            std::string::npos);
  EXPECT_NE(page.find("in the units in which the data were entered"), std::string::npos);

  s->run.origins = {ProblemOrigin()};
  // The last field is the offset from UTC in minutes: -90 becomes -01:30. The time is shown as it
  // was on the local clock, 23:59, and not converted, whereas an offset of zero is written as Z
  // and "UTC".
  s->run.optimisation.at = {2024, 11, 30, 23, 59, 1, -90};
  page = RunHtml();
  EXPECT_NE(page.find("<h1>Road programme: a problem typed in</h1>"), std::string::npos);
  EXPECT_NE(page.find("datetime=\"2024-11-30T23:59:01-01:30\">30 November 2024 at 23:59 "
                      "(UTC-01:30)</time>"),
            std::string::npos);
}

// An ending of .htm or .html is kept, in capitals too; any other name has .html added. A point in
// a directory's name is no extension, nor is one that begins the file name, so "dir.v2/report" and
// ".page" both get the ending.
TEST_F(HtmlReportTest, NameWithoutExtensionGetsHtml) {
  struct Case { const char* answer; const char* file; };
  const Case kCases[] = {
      {"report", "report.html"}, {"r.htm", "r.htm"}, {"PLAN.HTML", "PLAN.HTML"},
      {"dir.v2/report", "dir.v2/report.html"}, {".page", ".page.html"},
  };
  SetExample();
  for (const Case& c : kCases) {
    SetCommand({"HTML"});
    env.AddInput(c.answer);
    WriteHtmlReport(*s);
    EXPECT_TRUE(env.HasFile(c.file)) << c.answer;
    EXPECT_NE(env.output().find(std::string("File ") + c.file + " written."), std::string::npos);
  }
}

// Only the recurrent budget goes beyond its limit here. The legend entry for that must appear in
// its chart and not in the capital chart, which shows that each chart makes its own legend. The
// years of a longer period are split over two labels, "2001" and "to 2002".
TEST_F(HtmlReportTest, BudgetChartsHaveAxesTicksValuesAndALegend) {
  SetExample();
  sol().periodUse(2, 1) = 21.0f;
  const std::string page = RunHtml();
  const std::string capital = Between(page, "data-resource=\"1\"", "</svg>");
  for (const char* part : {"<line class=\"axis\"", "<line class=\"tick\"", ">0</text>",
                           ">100</text>", ">95.00</text>", ">100.00</text>", ">Used</text>",
                           ">Limit</text>", ">used</text>", ">limit</text>", ">2001</text>",
                           ">to 2002</text>"}) {
    EXPECT_NE(capital.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(capital.find("used beyond the limit"), std::string::npos);
  const std::string recurrent = Between(page, "data-resource=\"2\"", "</svg>");
  EXPECT_NE(recurrent.find(">used beyond the limit</text>"), std::string::npos);
  EXPECT_NE(recurrent.find(">21.00</text>"), std::string::npos);
}

// A level of a sweep; a gap makes a bound.
BudgetSweepLevel Level(float level, float totalLimit, SolveEnd end, float npv,
                       const char* status, float gap = -1.0f) {
  BudgetSweepLevel l;
  l.level = level;
  l.totalLimit = totalLimit;
  l.end = end;
  // An NPV of 0 stands for a level without a programme, so a solved level has to be given another
  // figure.
  l.solved = npv != 0.0f;
  l.networkNpv = npv;
  l.status = status;
  // The comma joins the assignments into one statement, so all of them depend on the condition. A
  // proved level is its own bound.
  if (end == SolveEnd::kProved) l.haveBound = true, l.bound = npv;
  // The default gap of -1 means that there is none. A gap of 1.5 on an NPV of 190 gives a bound of
  // 192.85.
  if (gap >= 0.0f) l.haveBound = true, l.gapPercent = gap, l.bound = npv * (1.0f + gap / 100.0f);
  return l;
}

TEST_F(HtmlReportTest, SweepShowsEveryLevelFromZeroAndTheCurrentOne) {
  SetExample();
  BudgetSweep& sweep = s->lastSweep;
  sweep.resource = "CAPITAL";
  sweep.method = "TOTE";
  // The levels are shares of a total of 150, so 50 % is 75. Two have no programme, for different
  // reasons: one is proved to have none, the other was stopped before finding one. The chart draws
  // both with class `none`; the table tells the proved one apart.
  sweep.levels = {
      Level(50.0f, 75.0f, SolveEnd::kProvedNoneFits, 0.0f, "PROVED: NO SELECTION FITS"),
      Level(75.0f, 112.5f, SolveEnd::kStoppedByTime, 0.0f, "STOPPED, NONE FOUND"),
      Level(100.0f, 150.0f, SolveEnd::kProved, 181.25f, "PROVED"),
      Level(150.0f, 225.0f, SolveEnd::kStoppedByTime, 190.0f, "BEST, GAP 1.50%", 1.5f),
  };
  const std::string page = RunHtml();
  const std::string section = Between(page, "<section id=\"budget-sweep\">", "</section>");
  EXPECT_EQ(Count(section, "<g class=\"level "), 4u);
  EXPECT_EQ(Count(section, "<g class=\"level none\""), 2u);
  EXPECT_EQ(Count(section, "<g class=\"level proved\" data-level=\"100\""), 1u);
  EXPECT_EQ(Count(section, "<g class=\"level stopped\" data-level=\"150\""), 1u);
  EXPECT_EQ(Count(section, "<line class=\"current\""), 2u);  // the chart and its legend
  // Both axes start at 0.
  EXPECT_GE(Count(section, ">0</text>"), 2u) << section;
  for (const char* part : {"<tr class=\"current\">", "none fits (proved)",
                           "stopped, at most 1.50 % below", ">proved the best</text>",
                           ">stopped, not proved</text>", ">no programme</text>"}) {
    EXPECT_NE(section.find(part), std::string::npos) << part;
  }
}

// The last tick label across, centred on the end of the axis, would run
// past the drawing: it ends at the drawing's edge instead.
TEST_F(HtmlReportTest, SweepTickLabelsStayInTheDrawing) {
  SetExample();
  s->lastSweep.resource = "CAPITAL";
  s->lastSweep.method = "TOTE";
  // The larger limit is 120,000, but the axis runs on to a tick at 150,000, and this wide last
  // label is the one that would stick out. It is anchored at its end instead of its middle.
  s->lastSweep.levels = {Level(50.0f, 40000.0f, SolveEnd::kProved, 181.0f, "PROVED"),
                         Level(150.0f, 120000.0f, SolveEnd::kProved, 377.0f, "PROVED")};
  const std::string section = Between(RunHtml(), "<svg class=\"sweep-chart\"", "</svg>");
  EXPECT_NE(section.find("x=\"638.00\" y=\"205.00\" font-size=\"10.00\" text-anchor=\"end\">"
                         "150,000</text>"),
            std::string::npos)
      << section;
}

// The bytes are a string_view because one case holds a NUL, at which a plain C string would end.
// The expected texts never contain one.
struct Utf8Case { std::string_view bytes; const char* text; };
// Some literals are split, as in "\x80" "A", because a hexadecimal escape takes in every hex digit
// that follows it. The table also fixes how far a bad byte reaches: a sequence cut off at the very
// end leaves the UTF-8 before it alone, while a stray byte turns the whole text into code page
// 437.
constexpr Utf8Case kUtf8Cases[] = {
    {"ABC", "ABC"},
    {"\xC3\xA9", "\xC3\xA9"},                   // two bytes
    {"\xE2\x82\xAC", "\xE2\x82\xAC"},           // three bytes
    {"\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x97"},   // four bytes
    // What is not UTF-8 is read as code page 437, byte by byte.
    {"\xC0\x80", "\xE2\x94\x94\xC3\x87"},            // overlong: box corner, C cedilla
    {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},      // a surrogate
    {"A\xC3", "A\xE2\x94\x9C"},                     // cut at the end
    {"\x80" "A", "\xC3\x87" "A"},                    // a lone continuation byte
    {"\xC2\x85", "\xE2\x94\xAC\xC3\xA0"},            // a C1 control character
    {"\x82" "T", "\xC3\xA9" "T"},                    // e acute
    {"a\xC3\xA9\xC3", "a\xC3\xA9\xE2\x94\x9C"},            // UTF-8 cut at the end of the field
    {"\xC3\xA9\x82", "\xE2\x94\x9C\xE2\x8C\x90\xC3\xA9"},  // not UTF-8 as a whole: all CP437
    {"\xDA\xC4\xBF", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},  // the title box's corners
    {"\x7F", "\xE2\x8C\x82"},                       // a house
    {"\x01", "\xE2\x98\xBA"},                       // a face
    {"\x09", "\xE2\x97\x8B"},                       // a tab: a ring
    {std::string_view("A\0", 2), "A\xE2\x90\x80"},  // NUL as its picture
};

TEST(PortableText, Utf8TextKeepsUtf8AndReadsOtherBytesAsCodePage437) {
  for (const Utf8Case& c : kUtf8Cases) EXPECT_EQ(Utf8Text(c.bytes), c.text) << c.text;
}

// Names that differ in a byte that is not UTF-8 stay different, and every
// text is printable UTF-8.
TEST(PortableText, Utf8TextKeepsDistinctBytesDistinct) {
  std::set<std::string> texts;
  for (int b = 0; b < 256; ++b) {
    // The letter in front makes each text two bytes long, so a lead byte such as 0xC3 is tried as
    // a sequence cut off at the end.
    const std::string bytes = "A" + std::string(1, static_cast<char>(b));
    const std::string text = Utf8Text(bytes);
    // `insert` reports false when an earlier byte has already given the same text.
    EXPECT_TRUE(texts.insert(text).second) << "byte " << b << " reads as another";
    // Converting a second time must change nothing; the page test that compares each line with its
    // own conversion relies on this.
    EXPECT_EQ(Utf8Text(text), text) << "byte " << b;
    // The character has to be unsigned: where plain char is signed, the bytes of a multi-byte
    // sequence would be negative and count as below 0x20.
    for (unsigned char c : text) EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << b;
  }
}

struct DisplayCase { float value; int decimals; const char* shown; };
// Grouping comes after rounding, so 999.999 gains a comma as 1,000.00. A negative value that
// rounds to zero loses its sign, while -0.5 keeps it.
constexpr DisplayCase kDisplayCases[] = {
    {0.5f, 2, "0.50"},
    {999.999f, 2, "1,000.00"},
    {-1234567.0f, 2, "-1,234,567.00"},
    {123.0f, 1, "123.0"},
    // As an F field rounds: at the 7th significant digit.
    {1e20f, 0, "100,000,000,000,000,000,000"},
    {12431.619140625f, 3, "12,431.620"},
    {0.25f, 2, "0.25"},
    {-0.5f, 2, "-0.50"},
    {-0.004f, 2, "0.00"},
    {6000.0f, 0, "6,000"},
};

TEST(PortableText, DisplayNumberRoundsAsTheReportsAndGroupsThousands) {
  for (const DisplayCase& c : kDisplayCases) {
    EXPECT_EQ(DisplayNumber(c.value, c.decimals), c.shown) << c.value;
  }
}

struct CellCase { const char* text; const char* cell; };
// The apostrophe goes inside the quotes, and quotes within the text are doubled. A comma alone
// calls for quotes but no apostrophe, and a text that needs neither is returned as it is, the
// empty one included.
constexpr CellCase kCellCases[] = {
    {"=1+1", "\"'=1+1\""},
    {"+A1", "\"'+A1\""},
    {"-A1", "\"'-A1\""},
    {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
    {"\tX", "\"'\tX\""},
    {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
    {"A=1", "A=1"},         // only the first character runs a formula
    {" =1", " =1"},
    {"A,B", "\"A,B\""},
    {"", ""},
};

TEST(PortableText, TextCellsThatASpreadsheetWouldRunGetAQuote) {
  for (const CellCase& c : kCellCases) EXPECT_EQ(CsvTextField(c.text), c.cell) << c.text;
}

}  // namespace
}  // namespace qor
