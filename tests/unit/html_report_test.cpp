// HTML: what the page must hold whatever browser reads it (its checks in a
// real browser are tests/html_report_browser.sh): escaped data, nothing
// that runs or is fetched, one limit and one use bar per budget, and the
// binding budgets.
#include <gtest/gtest.h>

#include <string>

#include "programme_fixture.h"
#include "report/html_report.h"
#include "report/portable_text.h"

namespace qor {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The text between the first `from` and the next `to` after it.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t a = text.find(from);
  if (a == std::string::npos) return "<no " + from + ">";
  const std::size_t b = text.find(to, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class HtmlReportTest : public ProgrammeTest {
 protected:
  std::string RunHtml() {
    SetCommand({"HTML"});
    env.AddInput("report.html");
    WriteHtmlReport(*s);
    EXPECT_TRUE(env.HasFile("report.html")) << env.output();
    return env.FileContent("report.html");
  }
};

TEST_F(HtmlReportTest, OneLimitAndOneUseBarPerResourceAndPeriod) {
  SetExample();
  const std::string page = RunHtml();
  EXPECT_EQ(Count(page, "<svg class=\"budget-chart\""), 2u);
  for (const char* resource : {"data-resource=\"1\"", "data-resource=\"2\""}) {
    const std::string chart = Between(page, resource, "</svg>");
    EXPECT_EQ(Count(chart, "<rect class=\"limit\""), 2u) << resource;
    EXPECT_EQ(Count(chart, "<rect class=\"used"), 2u) << resource;
    EXPECT_EQ(Count(chart, "data-period=\"2\""), 2u) << resource;
  }
  EXPECT_NE(env.output().find("\nFile report.html written.\n"), std::string::npos);
}

TEST_F(HtmlReportTest, DataTextsAreEscaped) {
  SetExample();
  s->problem.directory.projectName(1) = Word("<b>&");
  s->problem.directory.alternativeName(1, 1) = Word("\"'\xFF>");
  def().resourceName(1) = {Word("<scr"), Word("ipt>"), Word("X")};
  const std::string page = RunHtml();
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<scr"), std::string::npos);
  EXPECT_NE(page.find("<td>&lt;b&gt;&amp;</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>&quot;&#39;\xEF\xBF\xBD&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("<h3>&lt;script&gt;X</h3>"), std::string::npos);
}

TEST_F(HtmlReportTest, NothingRunsAndNothingIsFetched) {
  SetExample();
  const std::string page = RunHtml();
  for (const char* banned : {"<script", "src=", "href=", "url(", "@import", "http", "<link",
                             "<iframe", "<object", "<embed", "<img"}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  // No event handler attribute (" onload=", " onclick=", ...).
  for (std::size_t at = page.find(" on"); at != std::string::npos; at = page.find(" on", at + 1)) {
    std::size_t end = at + 3;
    while (end < page.size() && page[end] >= 'a' && page[end] <= 'z') ++end;
    EXPECT_FALSE(end > at + 3 && end < page.size() && page[end] == '=') << page.substr(at, 20);
  }
  // Every line is UTF-8 without control characters.
  std::size_t start = 0;
  for (std::size_t end = page.find('\n'); end != std::string::npos;
       start = end + 1, end = page.find('\n', start)) {
    const std::string line = page.substr(start, end - start);
    EXPECT_EQ(Utf8Text(line), line);
  }
}

TEST_F(HtmlReportTest, BindingBudgetsAreThoseWithinOnePercentOfTheLimit) {
  SetExample();
  struct Case { int r, k; float used; bool binding; };
  const Case kCases[] = {
      {1, 1, 99.0f, true},    // slack exactly 1 % of the limit
      {1, 2, 49.0f, false},   // slack 2 %
      {2, 1, 21.0f, true},    // beyond the limit
      {2, 2, 9.95f, true},
  };
  for (const Case& c : kCases) sol().periodUse(c.r, c.k) = c.used;
  const std::string binding = Between(RunHtml(), "<section id=\"binding\">", "</section>");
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
  EXPECT_EQ(Count(chart, "class=\"used over\""), 1u);
}

TEST_F(HtmlReportTest, PageGivesTheProblemAndTheProgramme) {
  SetExample();
  const std::string page = RunHtml();
  for (const char* part :
       {"<section id=\"problem\">", "<section id=\"status\">", "<section id=\"budgets\">",
        "<section id=\"binding\">", "<section id=\"programme\">",
        "<section id=\"budget-sweep\" hidden></section>", "<dd>12.0 %</dd>",
        "<dd>181.25</dd>", "<strong class=\"method\">TOTE</strong>",
        "<tr><td>R001</td><td>OVER</td><td class=\"n\">150.250</td>",
        "<td class=\"n\">12.0200</td>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

TEST_F(HtmlReportTest, NoFileBeforeAnOptimisation) {
  SetExample();
  sol().lastMethodIndex = 1;
  SetCommand({"HTML"});
  env.AddInput("report.html");
  WriteHtmlReport(*s);
  EXPECT_FALSE(env.HasFile("report.html"));
  EXPECT_EQ(env.inputLeft(), 1u);
  EXPECT_NE(env.output().find("No optimisation has been run"), std::string::npos);
}

struct Utf8Case { const char* bytes; const char* text; };
constexpr Utf8Case kUtf8Cases[] = {
    {"ABC", "ABC"},
    {"\xC3\xA9", "\xC3\xA9"},                   // two bytes
    {"\xE2\x82\xAC", "\xE2\x82\xAC"},           // three bytes
    {"\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x97"},   // four bytes
    {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},   // overlong
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    {"A\xC3", "A\xEF\xBF\xBD"},                 // cut at the end
    {"\x80" "A", "\xEF\xBF\xBD" "A"},           // a lone continuation byte
    {"\xC2\x85", "\xEF\xBF\xBD"},               // a C1 control character
    {"\x7F", "\xEF\xBF\xBD"},
};

TEST(PortableText, Utf8TextKeepsWellFormedSequencesOnly) {
  for (const Utf8Case& c : kUtf8Cases) EXPECT_EQ(Utf8Text(c.bytes), c.text) << c.bytes;
}

struct DisplayCase { float value; int decimals; const char* shown; };
constexpr DisplayCase kDisplayCases[] = {
    {0.5f, 2, "0.50"},
    {999.999f, 2, "1,000.00"},
    {-1234567.0f, 2, "-1,234,567.00"},
    {123.0f, 1, "123.0"},
    {1e20f, 0, "100,000,002,004,087,734,272"},
};

TEST(PortableText, DisplayNumberGroupsThousands) {
  for (const DisplayCase& c : kDisplayCases) {
    EXPECT_EQ(DisplayNumber(c.value, c.decimals), c.shown) << c.value;
  }
}

}  // namespace
}  // namespace qor
