/*
 * Checks fixed-column formatting in both directions. A template string is parsed when a Layout is
 * built; Write then turns a list of items into text records, and Read fills typed targets from one
 * record or from a supplier of records. Tables of cases drive the number fields, and on output the
 * same case goes through the free formatting function and through a one-field template, so the two
 * paths must agree. The last test compares float output on random values with a slow reference
 * that works on decimal digits as text.
 */
#include "base/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor {
namespace {

// Wraps the expected records in a call because the preprocessor would split a bare braced list at
// its commas inside EXPECT_EQ; the parentheses of the call keep it one macro argument.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

// ---- Output fields ----

struct FloatCase {
  float value;
  // Total columns, with sign and decimal point included: -1.5 at one decimal needs four, so width
  // 3 gives "***".
  int width;
  int decimals;
  const char* shown;
};

constexpr FloatCase kFloatCases[] = {
    {10.0f, 4, 1, "10.0"},
    {5.0f, 4, 1, " 5.0"},
    {99.96f, 4, 1, "****"},  // rounds to 100.0, five columns
    {100.0f, 4, 1, "****"},
    {-99.96f, 5, 1, "*****"},
    {12.0f, 4, 1, "12.0"},
    {-123.5f, 11, 2, "    -123.50"},
    {0.0f, 12, 2, "         .00"},
    {0.0f, 11, 3, "       .000"},
    {0.5f, 5, 2, "  .50"},
    {-0.004f, 5, 2, "  .00"},  // no sign when the rounded digits are all zero
    {-0.0f, 5, 2, "  .00"},
    {-0.0005f, 11, 3, "      -.001"},  // exactly 0.000500000023..., rounds up
    {0.125f, 4, 2, " .13"},            // a tie rounds up
    {0.345f, 4, 2, " .34"},            // 0.344999998...
    {123456789.0f, 13, 3, "123456800.000"},
    {123456789.0f, 15, 0, "     123456800."},
    {1e9f, 15, 0, "    1000000000."},
    {1234567.89f, 14, 2, "    1234568.00"},  // 1234567.875 at seven digits
    {999999.94f, 12, 2, "   999999.90"},     // 999999.9375
    {999999.97f, 12, 2, "  1000000.00"},     // 999999.96875 carries
    {1.2345678f, 10, 7, " 1.2345680"},
    {0.1f, 12, 10, " .1000000000"},
    {0.1f, 12, 9, "  .100000000"},
    {150.25f, 13, 3, "      150.250"},
    {12.02f, 13, 4, "      12.0200"},
    {7.75f, 12, 4, "      7.7500"},
    {47.5f, 12, 2, "       47.50"},
    {12.5f, 13, 2, "        12.50"},
    {-42.25f, 8, 2, "  -42.25"},
    {12.0f, 6, 1, "  12.0"},
    {-1.5f, 4, 1, "-1.5"},
    {-1.5f, 3, 1, "***"},
    {0.04f, 3, 1, " .0"},
    {0.05f, 3, 1, " .1"},  // 0.0500000007...
    {1e30f, 13, 3, "*************"},
    {1e-40f, 8, 2, "     .00"},
    {3.4028235e38f, 13, 3, "*************"},
    {16777216.0f, 11, 2, "16777220.00"},
    {1.0f, 1, 0, "*"},
    {0.0f, 1, 0, "."},
};

TEST(Layout, FloatFieldsRoundAtDecimalsOrSeventhDigit) {
  for (const FloatCase& c : kFloatCases) {
    EXPECT_EQ(FormatFloat(c.value, c.width, c.decimals), c.shown)
        << c.value << " in F" << c.width << "." << c.decimals;
    // Builds the one-field template for the case, such as "(F4.1)", so that the template parser
    // and Write are held to the same text as the direct call.
    std::string tmpl = "(F" + std::to_string(c.width) + "." + std::to_string(c.decimals) + ")";
    EXPECT_EQ(Layout(tmpl).Write({c.value}).lines, Lines({c.shown})) << tmpl;
  }
}

// Values that are not finite fill the whole width with asterisks, and negative infinity shows no
// sign.
TEST(Layout, FloatFieldShowsAsterisksForNanAndInfinity) {
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN(), 8, 2), "********");
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::infinity(), 8, 2), "********");
  EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity(), 4, 1), "****");
}

struct IntegerCase {
  std::int32_t value;
  int width;
  const char* shown;
};

// The smallest 32-bit value is spelled as a subtraction because the literal 2147483648 does not
// fit an int. Its sign and ten digits need 11 columns, so width 10 overflows and width 11 is an
// exact fit.
constexpr IntegerCase kIntegerCases[] = {
    {1, 2, " 1"},         {100, 2, "**"},       {-12, 4, " -12"},
    {0, 4, "   0"},       {-1, 1, "*"},         {9999, 4, "9999"},
    {12345, 4, "****"},   {2147483647, 10, "2147483647"},
    {-2147483647 - 1, 10, "**********"},        {-2147483647 - 1, 11, "-2147483648"},
};

TEST(Layout, IntegerFieldsAreRightAligned) {
  for (const IntegerCase& c : kIntegerCases) {
    EXPECT_EQ(FormatInteger(c.value, c.width), c.shown) << c.value << " in I" << c.width;
    std::string tmpl = "(I" + std::to_string(c.width) + ")";
    EXPECT_EQ(Layout(tmpl).Write({c.value}).lines, Lines({c.shown})) << tmpl;
  }
}

// The widening write of the delimited exports: a number that does not fit
// takes the columns it needs, at the field's decimals; one that fits is
// written exactly as in a fixed-width line.
struct WidenCase {
  const char* tmpl;
  Item item;
  const char* shown;
};

// Widening starts only when the rounded text is too long. In F13.3, -12345678 becomes
// -12345680.000, which is exactly 13 columns and stays as it is, while -1e8 needs 14 and grows.
// Infinity, NaN and mismatched items have no digits to show, so they keep the asterisks at the
// field's own width.
const WidenCase kWidenCases[] = {
    {"(F13.3)", 1e9f, "1000000000.000"},
    {"(F13.3)", 999999999.0f, "1000000000.000"},  // the float of 999999999 is 1e9
    {"(F13.3)", 123456789.0f, "123456800.000"},   // fits: unchanged
    {"(F13.3)", -1e8f, "-100000000.000"},          // the sign takes a column too
    {"(F13.3)", -12345678.0f, "-12345680.000"},    // fits exactly
    {"(F13.4)", 1e8f, "100000000.0000"},
    {"(F11.3)", -2.5e7f, "-25000000.000"},
    {"(F4.1)", 99.96f, "100.0"},                   // the carry makes it too wide
    {"(F3.1)", -1.5f, "-1.5"},
    {"(F1.0)", 1.0f, "1."},
    {"(F13.3)", 3.4028235e38f, "340282300000000000000000000000000000000.000"},
    {"(F13.3)", -0.0004f, "         .000"},  // rounds to zero: no sign, fits
    {"(F13.3)", std::numeric_limits<float>::infinity(), "*************"},
    {"(F8.2)", std::numeric_limits<float>::quiet_NaN(), "********"},
    {"(F6.1)", 1234567, "1234567.0"},  // a whole number in an F field
    {"(I4)", 12345, "12345"},
    {"(I4)", -1000, "-1000"},
    {"(I4)", -999, "-999"},
    {"(I2)", 100, "100"},
    {"(I10)", -2147483647 - 1, "-2147483648"},
    {"(I4)", 1.5f, "****"},  // a mismatched item is no number to widen
};

TEST(Layout, WideningWriteGivesOverflowingNumbersTheirDigits) {
  for (const WidenCase& c : kWidenCases) {
    EXPECT_EQ(Layout(c.tmpl, Overflow::kWiden).Write({c.item}).lines, Lines({c.shown})) << c.tmpl;
  }
  // Fixed-width writing keeps its columns.
  EXPECT_EQ(Layout("(F13.3)").Write({1e9f}).lines, Lines({"*************"}));
  // The default mode is the fixed one: the sign makes -1000 five columns wide, one too many for
  // I4.
  EXPECT_EQ(Layout("(I4)").Write({-1000}).lines, Lines({"****"}));
  // The free functions take the same overflow argument, so widening does not depend on going
  // through a template.
  EXPECT_EQ(FormatFloat(-1e8f, 13, 3, Overflow::kWiden), "-100000000.000");
  EXPECT_EQ(FormatInteger(12345, 4, Overflow::kWiden), "12345");
}

TEST(Layout, WideningWriteKeepsTheRestOfTheRecord) {
  // Only the overflowing fields grow: 1e9 takes 14 columns, while 150.25 beside it keeps its 13
  // with leading blanks. The repeated group uses two floats, then writes the comma of its third
  // pass before it finds no item left, hence the trailing comma in the expected record.
  const Layout row(R"t(('"',A4,'",',F13.3,',',F13.3,',',I4,25(',',F11.3)))t", Overflow::kWiden);
  EXPECT_EQ(row.Write({"R001", 1e9f, 150.25f, 12345, -2e8f, 1.0f}).lines,
            Lines({"\"R001\",1000000000.000,      150.250,12345,-200000000.000,      1.000,"}));
}

// A short text is padded on the left, so "X" in A4 ends up in the last column, while a long one
// keeps its first characters. Word("T") behaves as four characters, T and three blanks, so A2 cuts
// it to "T " and does not pad it on the left.
TEST(Layout, TextFieldsPadLeftOrCutRight) {
  // Exactly 35 characters: A30 has to drop the last five, and a plain A takes its width from the
  // item and keeps them all.
  const std::string name35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
  EXPECT_EQ(Layout("(A1)").Write({Word("ABCD")}).lines, Lines({"A"}));
  EXPECT_EQ(Layout("(A4)").Write({"X"}).lines, Lines({"   X"}));
  EXPECT_EQ(Layout("(A2)").Write({Word("T")}).lines, Lines({"T "}));
  EXPECT_EQ(Layout("(A30)").Write({name35}).lines, Lines({"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}));
  EXPECT_EQ(Layout("(A)").Write({name35}).lines[0], name35);
  EXPECT_EQ(Layout("(' ',2A4,A2)").Write({"CAPI", "TAL ", "  "}).lines, Lines({" CAPITAL   "}));
  // Control bytes (bell, form feed) are written as items like any text.
  EXPECT_EQ(Layout("(A1)").Write({"\a"}).lines, Lines({"\a"}));
}

// A wrong item type is not an error on output. Numeric fields show asterisks, a text field given a
// number stays blank, and the literals around it are still written.
TEST(Layout, MismatchedItemsFillTheFieldInsteadOfFailing) {
  EXPECT_EQ(Layout("(I4)").Write({"ABCD"}).lines, Lines({"****"}));
  EXPECT_EQ(Layout("(F6.2)").Write({"ABCD"}).lines, Lines({"******"}));
  EXPECT_EQ(Layout("(I4)").Write({1.5f}).lines, Lines({"****"}));
  EXPECT_EQ(Layout("('<',A4,'>')").Write({7}).lines, Lines({"<    >"}));
  // A whole number in an F field shows as its float value.
  EXPECT_EQ(Layout("(F6.2)").Write({3}).lines, Lines({"  3.00"}));
}

// ---- Applying templates for output ----

TEST(Layout, ItemsRunningOutStopAtTheNextDataElement) {
  // Twenty floats go into a group that repeats 25 times. The 21st pass writes its comma and then
  // stops at the F field, which has no item, so the expected text gets one more comma after the
  // loop.
  std::vector<Item> items;
  std::string expected = "\"R001\",\"OVER\"";
  for (int i = 1; i <= 20; ++i) {
    items.emplace_back(static_cast<float>(i) * 0.5f);
    expected += "," + FormatFloat(static_cast<float>(i) * 0.5f, 11, 3);
  }
  expected += ",";
  // The two labels go in front last, so the loop can build the floats and their expected text side
  // by side.
  items.insert(items.begin(), {Item("R001"), Item("OVER")});
  Records r = Layout(R"t(('"',A4,'","',A4,'"',25(',',F11.3)))t").Write(items);
  EXPECT_EQ(r.lines, std::vector<std::string>({expected}));
  // Running out of items still completes the record; it is not left open.
  EXPECT_FALSE(r.open);

  // With no items, the literal before the first data element is still written, and the record ends
  // there.
  EXPECT_EQ(Layout("('  ',A4)").Write({}).lines, Lines({"  "}));
  // The header row of the yearly blocks: the final '/'s are never reached.
  EXPECT_EQ(Layout(R"t(('"PROJECT","ALTERNATIVE"',25(',',I2),/,/))t").Write({1, 2, 3}).lines,
            Lines({"\"PROJECT\",\"ALTERNATIVE\", 1, 2, 3,"}));
  // With no items at all the literals run up to the first data element.
  EXPECT_EQ(Layout("(/,' ','NPV =',F8.2,' AT')").Write({}).lines, Lines({"", " NPV ="}));
}

// A slash ends the current record and starts another, so n slashes give n + 1 records, with empty
// ones at either end of the template. A closing backslash leaves the last record open; one or two
// of them give the same result here.
TEST(Layout, SlashesAndRepeatedGroupsMakeRecords) {
  Records prompt = Layout(R"t((/,' ','==>',\\))t").Write({});
  EXPECT_EQ(prompt.lines, Lines({"", " ==>"}));
  EXPECT_TRUE(prompt.open);
  Records single = Layout(R"t((/,' Enter filename => ',\))t").Write({});
  EXPECT_EQ(single.lines, Lines({"", " Enter filename => "}));
  EXPECT_TRUE(single.open);

  EXPECT_EQ(Layout("(/,' ',80('*'),/)").Write({}).lines,
            std::vector<std::string>({"", " " + std::string(80, '*'), ""}));
  EXPECT_EQ(Layout("(/)").Write({}).lines, Lines({"", ""}));
  EXPECT_EQ(Layout("(/,/,/)").Write({}).lines, Lines({"", "", "", ""}));

  // The literal ends in one blank and I10 pads 12345 with five more, which makes the six blanks
  // before the number.
  const char* line = " RECOVERY FROM DATA POINT =      12345";
  // Three passes with two slashes each make seven records: three lines, the three blank ones after
  // them, and an empty one started by the final slash.
  EXPECT_EQ(Layout("(3(' ','RECOVERY FROM DATA POINT = ',I10,/,/))").Write({12345, 12345, 12345})
                .lines,
            Lines({line, "", line, "", line, "", ""}));

  // One leading blank plus 12 times 8 dashes and 2 skipped columns is 121, so the skip at the very
  // end still counts as written blanks.
  EXPECT_EQ(Layout("(' ',12(8('-'),2X))").Write({}).lines[0].size(), 121u);
  EXPECT_EQ(Layout("(' ',7('-'),2X,11('-'))").Write({}).lines, Lines({" -------  -----------"}));
  EXPECT_EQ(Layout("('it''s',1X,'''')").Write({}).lines, Lines({"it's '"}));
}

TEST(Layout, CsvRowsMatchTheWorkedExample) {
  Layout row(R"t(('"',A4,'","',A4,'",',F13.3,',',F13.3,',',F13.3,',',F13.2,',',F13.4))t");
  EXPECT_EQ(row.Write({"R001", "OVER", 150.25f, 80.0f, 12.5f, 12.5f, 150.25f / 12.5f}).lines,
            Lines({"\"R001\",\"OVER\",      150.250,       80.000,       12.500,        12.50,"
                   "      12.0200"}));
  // The two slashes after the title produce the blank record in the middle, and the slash at the
  // end produces the empty last one.
  Layout heading(R"t(('"QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT"',/,/,'"PROJECTS",',I4,',"PERIODS",',I4,',"RESOURCES",',I4,',"YEARS",',I4,/))t");
  EXPECT_EQ(heading.Write({"TOTE", 12.0f, 2, 2, 2, 3}).lines,
            Lines({"\"QOR-32 SOLUTION (METHOD TOTE) AT 12.0 % DISCOUNT\"", "",
                   "\"PROJECTS\",   2,\"PERIODS\",   2,\"RESOURCES\",   2,\"YEARS\",   3", ""}));
}

// When items remain at the end of the template, writing starts a new record and goes back to the
// last group, not to the beginning. Items left with no data element to go to must be dropped,
// since repeating would never use them up.
TEST(Layout, LeftoverItemsResumeAtTheLastGroup) {
  // One integer and five floats into I4 and 3(F14.2): the second record
  // starts again at the group with its repeat count.
  Records r = Layout("(' ',I4,3(F14.2))").Write({7, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  // An assertion, not an expectation, because the lines below index both records.
  ASSERT_EQ(r.lines.size(), 2u);
  // The leading blank and the I4 field make five columns, "    7"; they stand before the group and
  // therefore do not appear in the second record.
  EXPECT_EQ(r.lines[0], "    7" + FormatFloat(1, 14, 2) + FormatFloat(2, 14, 2) + FormatFloat(3, 14, 2));
  // Two floats are left for three fields, so the record stops after the second.
  EXPECT_EQ(r.lines[1], FormatFloat(4, 14, 2) + FormatFloat(5, 14, 2));
  // Without a group the whole template starts again.
  EXPECT_EQ(Layout("(' ',I2)").Write({1, 2, 3}).lines, Lines({"  1", "  2", "  3"}));
  // A repeated field is not a group.
  EXPECT_EQ(Layout("(2I2)").Write({1, 2, 3}).lines, Lines({" 1 2", " 3"}));
  // Nothing to take the leftover items: they are dropped.
  EXPECT_EQ(Layout("('ABC')").Write({1, 2}).lines, Lines({"ABC"}));
  // The last group holds only a literal. The leftover 2 is dropped, and the template does not
  // start again at I2, which would have added a second record.
  EXPECT_EQ(Layout("(I2,2('x'))").Write({1, 2}).lines, Lines({" 1xx"}));
}

TEST(Layout, MalformedTemplatesThrow) {
  // Covers missing or extra parentheses, empty list places, absent or zero counts and widths, an
  // unclosed literal, and a backslash that is not at the end of the outer list. The repeat 81 is
  // refused, whereas 80 is accepted by the tests above.
  const char* kBad[] = {
      "",         "A4",       "(A4",      "(A4,)",    "(,A4)",      "(Q)",     "(I)",
      "(F5)",     "(F5.)",    "('abc)",   "(\\,A4)",  "(A4 A4)",    "(0X)",    "(81(A1))",
      "(A4))",    "((A1)",    "(2X3)",    "(3'a')",   "(X)",        "(A0)",    "(' ',(\\))",
      "(A4)x",    "(1000X)",
  };
  for (const char* t : kBad) {
    // The braces matter: Layout(t) as a statement would declare a new variable named t and never
    // parse the template.
    EXPECT_THROW(Layout{t}, std::logic_error) << t;
  }
  // Expansion that would blow up memory is refused too.
  EXPECT_THROW(Layout("(80(80(80(A1))))"), std::logic_error);
  // An empty list is a valid template, and blanks between elements are ignored.
  EXPECT_NO_THROW(Layout("()"));
  EXPECT_NO_THROW(Layout("( ' ' , I4 , / )"));
}

// ---- Input ----

TEST(Layout, FloatFieldsRead) {
  struct Case {
    // A view with its own length, not a C string, so that one case can hold a zero byte in the
    // middle of the field.
    std::string_view field;
    int decimals;
    bool ok;
    float value;
  };
  // Without a point, the decimals shift the value: "12345" with 4 reads as 1.2345, and "1E2" with
  // 4 as 100 / 10000 = 0.01. A written point overrides them, so "12.5" stays 12.5. Blanks are
  // skipped, a comma ends the field, and a field without digits reads as zero unless it holds
  // something invalid. Values too large for a float are refused, while values too small become
  // zero.
  const Case kCases[] = {
      {"12.", 0, true, 12.0f},
      {".5", 0, true, 0.5f},
      {"1,5", 0, true, 1.0f},
      {"12A", 0, false, 0},
      {"", 0, true, 0.0f},
      {"      ", 3, true, 0.0f},
      {"1.2.3", 0, false, 0},
      {"1E3.", 0, true, 1000.0f},
      {"1E3", 0, true, 1000.0f},
      {"1e3", 0, true, 1000.0f},
      {"1D2", 0, true, 100.0f},
      {"2.5E-1", 0, true, 0.25f},
      {"-1E+2.", 0, true, -100.0f},
      {"1.5E3.", 0, false, 0},  // a second point
      {"1E.", 0, false, 0},
      {"1E", 0, false, 0},
      {"E3", 0, false, 0},
      {"1E3.5", 0, false, 0},
      {"-5.", 0, true, -5.0f},
      {"+5.", 0, true, 5.0f},
      {"5-", 0, false, 0},
      {"--5", 0, false, 0},
      {" 1 2\t3 .", 0, true, 123.0f},
      {"12345", 4, true, 1.2345f},
      {"-12345", 4, true, -1.2345f},
      {"12.5", 4, true, 12.5f},
      {"5", 4, true, 0.0005f},
      {"1E2", 4, true, 0.01f},
      {"0.1", 0, true, 0.1f},
      {"16777217.", 0, true, 16777216.0f},  // ties to even
      {"3.4028235E38", 0, true, 3.4028235e38f},
      {"34028235E31.", 0, true, 3.4028235e38f},
      {"1E39.", 0, false, 0},
      {"1E999999999999.", 0, false, 0},
      {"1E-50.", 0, true, 0.0f},
      {"1E-45", 0, true, 1e-45f},
      {".", 0, true, 0.0f},
      {"10%", 0, false, 0},
      {std::string_view("1\0.", 3), 0, false, 0},
  };
  for (const Case& c : kCases) {
    // A start value that no case expects, so a successful read of zero must really have stored it.
    float v = -777.0f;
    bool ok = ParseFloatField(c.field, c.decimals, &v);
    EXPECT_EQ(ok, c.ok) << "'" << c.field << "' d=" << c.decimals;
    // The output is compared only after success; this test makes no demand on what a refused field
    // leaves behind.
    if (ok && c.ok) {
      EXPECT_EQ(v, c.value) << "'" << c.field << "' d=" << c.decimals;
    }
  }
  // Exponent letters are taken after the digits only; a long field still
  // converts to the nearest float.
  float v = 0;
  // 200 zeros after the point put the 1 at the 201st decimal, and E201 brings it back to exactly
  // 1. The digits alone are far below the float range, so the exponent has to be applied before
  // the result is narrowed.
  std::string many = "0." + std::string(200, '0') + "1E201";
  EXPECT_TRUE(ParseFloatField(many, 0, &v));
  EXPECT_EQ(v, 1.0f);
  std::string long_digits = "1." + std::string(300, '0') + "1";
  EXPECT_TRUE(ParseFloatField(long_digits, 0, &v));
  EXPECT_EQ(v, 1.0f);
}

TEST(Layout, IntegerFieldsRead) {
  struct Case {
    const char* field;
    bool ok;
    std::int32_t value;
  };
  // Blanks, commas and empty fields follow the same rules as for floats, but a decimal point is
  // refused. The range is not symmetric: 2147483648 fails while -2147483648 is accepted. A sign
  // alone reads as zero.
  const Case kCases[] = {
      {"  42", true, 42},   {"-7", true, -7},         {"", true, 0},
      {"1 2", true, 12},    {"3,9", true, 3},         {"12.5", false, 0},
      {"1-", false, 0},     {"A", false, 0},          {"2147483647", true, 2147483647},
      {"2147483648", false, 0},                       {"-2147483648", true, -2147483647 - 1},
      {"99999999999999999999", false, 0},             {"+", true, 0},
  };
  for (const Case& c : kCases) {
    std::int32_t v = -777;
    bool ok = ParseIntegerField(c.field, &v);
    EXPECT_EQ(ok, c.ok) << "'" << c.field << "'";
    if (ok && c.ok) {
      EXPECT_EQ(v, c.value) << "'" << c.field << "'";
    }
  }
}

TEST(Layout, TokenConversionThroughTheScratchRecord) {
  // The command reader's round trip: (30A1) out, (F30.0) back.
  Layout out("(30A1)");
  Layout in("(F30.0)");
  struct Case {
    const char* token;
    ReadStatus status;
    float value;
  };
  const Case kCases[] = {
      {"12.", ReadStatus::kOk, 12.0f},     {".5", ReadStatus::kOk, 0.5f},
      {"1,5", ReadStatus::kOk, 1.0f},      {"12A", ReadStatus::kInvalid, 0},
      {"", ReadStatus::kOk, 0.0f},         {"1.2.3", ReadStatus::kInvalid, 0},
      {"1E3.", ReadStatus::kOk, 1000.0f},  {"2003.", ReadStatus::kOk, 2003.0f},
  };
  for (const Case& c : kCases) {
    std::vector<Item> chars;
    std::string token = c.token;
    // The one-character views point into token, so that string has to live until the write is
    // done.
    for (std::size_t i = 0; i < token.size(); ++i) {
      chars.emplace_back(std::string_view(token).substr(i, 1));
    }
    Records r = out.Write(chars);
    // The empty token must still give one record, since the read below takes the first line; that
    // record is empty and reads as zero.
    ASSERT_EQ(r.lines.size(), 1u);
    float v = -777.0f;
    EXPECT_EQ(in.Read(r.lines[0], {&v}), c.status) << c.token;
    if (c.status == ReadStatus::kOk) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
}

// A Word holds four characters: a narrower field fills it from the left and completes it with
// blanks, and a wider one keeps the last four columns.
TEST(Layout, TextFieldsRead) {
  Word w;
  EXPECT_EQ(Layout("(A1)").Read("", {&w}), ReadStatus::kOk);
  EXPECT_EQ(w, Word("    "));
  EXPECT_EQ(Layout("(A1)").Read("XYZ", {&w}), ReadStatus::kOk);
  EXPECT_EQ(w, Word("X   "));
  // A wider field gives its rightmost columns.
  EXPECT_EQ(Layout("(A8)").Read("ABCDEFGH", {&w}), ReadStatus::kOk);
  EXPECT_EQ(w, Word("EFGH"));
  EXPECT_EQ(Layout("(A4)").Read("PROJECT", {&w}), ReadStatus::kOk);
  EXPECT_EQ(w, Word("PROJ"));

  // Filled to its last byte without a terminator, so the checks build strings from the array and
  // its size. A plain A field takes its width from this target: 11 characters get 24 blanks, and a
  // 39-character line is cut to 35.
  char name[35];
  EXPECT_EQ(Layout("(A)").Read("RESULTS.TXT", {Target(name, sizeof name)}), ReadStatus::kOk);
  EXPECT_EQ(std::string(name, sizeof name), "RESULTS.TXT" + std::string(24, ' '));
  std::string long_line = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XYZ";
  EXPECT_EQ(Layout("(A)").Read(long_line, {Target(name, sizeof name)}), ReadStatus::kOk);
  EXPECT_EQ(std::string(name, sizeof name), long_line.substr(0, 35));

  // Control bytes stay bytes.
  EXPECT_EQ(Layout("(A4)").Read(std::string_view("a\0b\x01", 4), {&w}), ReadStatus::kOk);
  // Both sides carry an explicit length because the text contains a zero byte, where a C string
  // comparison would stop.
  EXPECT_EQ(std::string(w.view()), std::string("a\0b\x01", 4));
}

TEST(Layout, FixedColumnRecordsRead) {
  // Project line of the results file.
  Layout project("(16X,2A4,A2,1X,6A4)");
  Word n1, n2, n3, t[6];
  // Sixteen columns are skipped, then come ROAD, NAME and XY, one skipped blank, and six groups of
  // four digits. The first and last groups are both 1122.
  std::string rec = "0123456789ABCDEFROADNAMEXY 112233445566778899001122";
  EXPECT_EQ(project.Read(rec, {&n1, &n2, &n3, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]}),
            ReadStatus::kOk);
  EXPECT_EQ(n1, Word("ROAD"));
  EXPECT_EQ(n2, Word("NAME"));
  EXPECT_EQ(n3, Word("XY  "));
  EXPECT_EQ(t[0], Word("1122"));
  EXPECT_EQ(t[5], Word("1122"));
  // A short record reads as blank-completed.
  EXPECT_EQ(project.Read("0123456789ABCDEFROAD", {&n1, &n2, &n3, &t[0]}), ReadStatus::kOk);
  EXPECT_EQ(n1, Word("ROAD"));
  // Targets beyond the end of the record are overwritten with blanks; they do not keep the values
  // of the previous read.
  EXPECT_EQ(n2, Word("    "));
  EXPECT_EQ(t[0], Word("    "));

  Layout yearly("(F5.0,10X,F15.4,5X,F15.4,5X,F15.4)");
  // c starts at -1 so that the zero read from columns past the end of the record can be told from
  // an untouched variable.
  float year = 0, a = 0, b = 0, c = -1;
  // The pieces match the template's widths: 5, 10, 15, 5, 15 and 5 columns. The first amount has
  // no point and becomes 1.2345 through its four implied decimals, while 250.75 keeps its own
  // point.
  std::string line = "2003 " + std::string(10, 'x') + "          12345" + "yyyyy" +
                     "         250.75" + "zzzzz";
  EXPECT_EQ(yearly.Read(line, {&year, &a, &b, &c}), ReadStatus::kOk);
  EXPECT_EQ(year, 2003.0f);
  EXPECT_EQ(a, 1.2345f);
  EXPECT_EQ(b, 250.75f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(yearly.Read("2003 " + std::string(10, ' ') + "      12,345", {&year, &a}),
            ReadStatus::kOk);
  EXPECT_EQ(a, 0.0012f);  // "12" with four implied decimals; the comma ends it

  std::int32_t count = 0;
  EXPECT_EQ(Layout("(13X,I4)").Read("ALTERNATIVES   17", {&count}), ReadStatus::kOk);
  EXPECT_EQ(count, 17);
  // Thirteen columns are skipped, which leaves " 1.5" for I4, and the point makes it invalid.
  EXPECT_EQ(Layout("(13X,I4)").Read("ALTERNATIVES  1.5", {&count}), ReadStatus::kInvalid);
  // Columns past the template are ignored.
  EXPECT_EQ(Layout("(13X,I4)").Read("ALTERNATIVES    3GARBAGE", {&count}), ReadStatus::kOk);
  EXPECT_EQ(count, 3);
  // Literals on input only skip their width.
  EXPECT_EQ(Layout("('abc',I2)").Read("xyz42", {&count}), ReadStatus::kOk);
  EXPECT_EQ(count, 42);

  Word words[20];
  std::vector<Target> targets;
  for (Word& w : words) targets.emplace_back(&w);
  // Text is cut by column, not at blanks, so the second word is " R00" and the rest of R001 falls
  // into the third.
  EXPECT_EQ(Layout("(20A4)").Read("PROJ R001 TYPE", targets), ReadStatus::kOk);
  EXPECT_EQ(words[0], Word("PROJ"));
  EXPECT_EQ(words[1], Word(" R00"));
  EXPECT_EQ(words[19], Word("    "));
}

TEST(Layout, ReadTakesOneRecordPerSlashAndReportsTheEnd) {
  Layout two("(I4,/,I4)");
  std::vector<std::string> input = {"   1", "   2", "   3"};
  // Index of the next record to hand out. The supplier advances it, so it also shows how many
  // records a read has taken.
  std::size_t next = 0;
  auto supplier = [&](std::string* out) {
    if (next == input.size()) return false;
    *out = input[next++];
    return true;
  };
  std::int32_t a = 0, b = 0;
  // The first record is fetched at the start of the read and the second at the slash.
  EXPECT_EQ(two.Read(supplier, std::vector<Target>{&a, &b}), ReadStatus::kOk);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // Targets used up: the read stops before the '/'.
  EXPECT_EQ(two.Read(supplier, std::vector<Target>{&a}), ReadStatus::kOk);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(next, 3u);
  // The input is used up, so the fetch at the start of the read fails.
  EXPECT_EQ(two.Read(supplier, std::vector<Target>{&a}), ReadStatus::kEndOfFile);

  // A single record meets the end at the '/'.
  EXPECT_EQ(two.Read("   5", {&a, &b}), ReadStatus::kEndOfFile);
  // Fields read before the end was met keep their new values, even though the call reports the end
  // of the file.
  EXPECT_EQ(a, 5);
  // A record is taken even when there are no targets, but no more.
  next = 0;
  EXPECT_EQ(Layout("(/)").Read(supplier, std::vector<Target>{}), ReadStatus::kOk);
  // With no targets the read stops before the slash, so a second record is not fetched.
  EXPECT_EQ(next, 1u);
  // A numeric field into a text target (and the reverse) is refused.
  Word w;
  // A type mismatch is reported through the status, not by an exception.
  EXPECT_EQ(Layout("(I4)").Read("  12", {&w}), ReadStatus::kInvalid);
  EXPECT_EQ(Layout("(A4)").Read("  12", {&a}), ReadStatus::kInvalid);
}

// ---- The F rounding against a plain reference ----

// The rounding rule spelled out on the exact decimal expansion that the C
// library prints: keep digits up to the d-th decimal or the 7th significant
// digit, look at the next digit only, zeros beyond the 7th digit.
std::string ReferenceFloat(float value, int width, int decimals) {
  if (!std::isfinite(value)) return std::string(width, '*');
  char buf[512];
  // The smallest step of a float is 2 to the power -149, so 149 decimals are enough for an exact
  // expansion and 160 leave room to look one digit further. The largest float has 39 integer
  // digits, so the buffer is big enough.
  std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(value)));
  std::string text = buf;
  std::size_t point = text.find('.');
  // Without the point, the digits form one run in which int_len marks where the decimals begin.
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  std::size_t int_len = point;
  std::size_t first = digits.find_first_not_of('0');
  std::size_t keep = int_len + decimals;
  // The cap at seven digits counts from the first nonzero one. For 123456789.0f with three
  // decimals, 9 + 3 digits are reduced to 7. Zero has no such digit and keeps all its decimals.
  if (first != std::string::npos && first + 7 < keep) keep = first + 7;
  std::string kept = digits.substr(0, keep);
  if (digits[keep] >= '5') {
    // Carries through trailing nines. 999999.97f with two decimals keeps 9999999 and the next
    // digit is 6, so all seven turn to zero.
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // The carry ran off the front, so the number gains a digit and int_len must grow with it;
    // otherwise the point would land one place too far left. The example becomes 1000000.00.
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++int_len;
    } else {
      ++kept[i - 1];
    }
  }
  // Puts zeros where digits after the seventh were cut off, so the later split at int_len finds
  // the full length.
  kept.resize(int_len + decimals, '0');
  bool zero = kept.find_first_not_of('0') == std::string::npos;
  std::string int_part = kept.substr(0, int_len);
  // Drops leading zeros, so 0.5 shows as ".50". When the integer part is all zeros the search
  // finds nothing, and the minimum turns that into the whole length.
  int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size()));
  std::string shown = (std::signbit(value) && !zero ? "-" : "") + int_part + "." +
                      kept.substr(int_len, decimals);
  // Checked before padding because the subtraction below is unsigned and would wrap for a text
  // longer than the field.
  if (static_cast<int>(shown.size()) > width) return std::string(width, '*');
  return std::string(width - shown.size(), ' ') + shown;
}

TEST(Layout, FloatFieldsAgreeWithExactReference) {
  struct Format {
    int width, decimals;
  };
  // Mixes ordinary report widths with extremes: F60.45 and F50.12 reach far into the decimals, and
  // F30.0 has room for long integer parts.
  const Format kFormats[] = {{13, 3}, {11, 2}, {14, 2}, {12, 4}, {12, 2}, {4, 1},
                             {6, 1},  {15, 0}, {11, 3}, {13, 4}, {13, 2}, {8, 2},
                             {14, 3}, {10, 2}, {30, 0}, {12, 3}, {60, 45}, {50, 12}};
  // A fixed seed, so a failure comes back on the next run with the same library.
  std::mt19937_64 rng(20240601);
  std::uniform_real_distribution<float> wide(-1e9f, 1e9f);
  std::uniform_real_distribution<float> small(-1000.0f, 1000.0f);
  std::uniform_real_distribution<float> tiny(-1.0f, 1.0f);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kFormats) - 1);
  int failures = 0;
  // Stops after ten mismatches, so one broken rule does not flood the log with up to a million
  // messages.
  for (int i = 0; i < 1000000 && failures < 10; ++i) {
    float v;
    switch (i % 5) {
      case 0: v = wide(rng); break;
      case 1: v = small(rng); break;
      case 2: v = tiny(rng); break;
      // Rounding to hundredths gives values whose decimal form sits close to a rounding boundary,
      // where an inexact method would pick the wrong side.
      case 3: v = std::round(small(rng) * 100.0f) / 100.0f; break;  // cents, near ties
      default: {
        // Any bit pattern can come up, which brings in NaN, infinities, denormals and huge
        // magnitudes that the ranges above cannot produce. Copying the bytes reinterprets them
        // without breaking the aliasing rules.
        std::uint32_t b = bits(rng);
        std::memcpy(&v, &b, sizeof v);
      }
    }
    const Format& f = kFormats[pick(rng)];
    std::string got = FormatFloat(v, f.width, f.decimals);
    std::string want = ReferenceFloat(v, f.width, f.decimals);
    // Compares the texts, not the numbers, so NaN needs no special case and padding and sign are
    // checked as well.
    if (got != want) {
      ++failures;
      // Hexadecimal output shows the exact float, so a failing value can be copied into the table
      // of cases without loss.
      ADD_FAILURE() << std::hexfloat << v << " in F" << f.width << "." << f.decimals << ": got '"
                    << got << "' want '" << want << "'";
    }
  }
}

}  // namespace
}  // namespace qor
