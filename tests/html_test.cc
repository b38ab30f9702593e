// The HTML page built from tests' figures: its escaping, the counts in its
// heading, the overview's points, the charts drawn and the rule for many
// tests. The figures are set by hand; the page only shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "html/page.h"
#include "text/shown.h"

namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// A test of ds = 0, dc = 1 (its threshold rows as the worked table gives
// them) with the given H109 level.
PageTest TestWithLevel(double h109Level, int dc = 1, const char* label = "") {
  PageTest test;
  test.settings = {50, 5, 0, dc};
  test.ratio = 10;
  test.exactLevel = dc > 0 ? 0.0909 : 0;
  test.h109Level = h109Level;
  const double exact[] = {99, 19, 9, 3, 1};
  const double h109[] = {11.372, 3.376, 1.846, 0.675, 0.195};
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = dc > 0 ? exact[i] : 9999.999;
    test.convergedExactRow[i] = test.exactRow[i];
    test.h109Row[i] = h109[i];
    test.convergedH109Row[i] = h109[i];
  }
  test.rateRatio = dc > 0 ? INFINITY : NAN;
  test.exactBound95 = dc > 0 ? 0.5 : 0;
  test.label = label;
  return test;
}

TEST(HtmlEscaped, WritesTextThatNoMarkupOrControlCanComeFrom) {
  const struct {
    const char* text;
    const char* escaped;
  } kCases[] = {
      {"", ""},
      {"Lot 7731", "Lot 7731"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d'"},
      {"<script>", "&lt;script&gt;"},
      {"tab\there\nnext\r", "tab\\there\\nnext\\r"},
      {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // U+00E9
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // U+20AC
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600
      {"\xC2\x85", "\\xC2\\x85"},  // a C1 control, each byte as a terminal shows it
      {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},  // the first and the last
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0 is no control
      {"a\xE2\x80\xAE"
       "b",
       "a\\xE2\\x80\\xAEb"},  // U+202E RIGHT-TO-LEFT OVERRIDE
      {"\xE2\x81\xA6\xE2\x81\xA9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},  // isolates
      {"\xE2\x80\xA9", "\xE2\x80\xA9"},  // U+2029 stands: no bidi control
      {"\x9B", "\xEF\xBF\xBD"},  // a C1 byte outside UTF-8
      {"\xC3", "\xEF\xBF\xBD"},  // cut short
      {"\xC3"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.escaped, HtmlEscaped(c.text)) << c.text;
  }
}

// The page and the terminal write a character out by the one rule: every
// code point but the four of markup (and NUL, which ends a C string) reads
// the same in both.
TEST(HtmlEscaped, WritesEveryCharacterOutAsTheTerminalShowsIt) {
  int differing = 0;
  for (unsigned long cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp == '&' || cp == '<' || cp == '>' || cp == '"') continue;
    char text[5] = {};
    if (cp < 0x80) {
      text[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      text[0] = static_cast<char>(0xC0 | (cp >> 6));
      text[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text[0] = static_cast<char>(0xE0 | (cp >> 12));
      text[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text[2] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text[0] = static_cast<char>(0xF0 | (cp >> 18));
      text[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text[3] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    if (HtmlEscaped(text) != ShownText(text) && ++differing <= 5) {
      ADD_FAILURE() << "U+" << std::hex << cp << ": page " << HtmlEscaped(text) << ", terminal "
                    << ShownText(text);
    }
  }
  EXPECT_EQ(0, differing);
}

TEST(HtmlPage, HeadingCountsEachRangeByTheUnroundedLevel) {
  // The bounds as the range rule has them: 0.1 is WARNING, 0.05 ACTION, and a
  // level that is not a number ACTION.
  const double levels[] = {0.2, 0.1002, 0.1, 0.0501, 0.05, 0.0499, 1e-9, NAN};
  std::vector<PageTest> tests;
  for (double level : levels) tests.push_back(TestWithLevel(level));
  const std::string page = PageHtml("lots.csv", tests);
  EXPECT_NE(page.find("<h1>BiasChk " BIASCHK_VERSION "</h1>"), std::string::npos);
  EXPECT_NE(page.find("from <b>lots.csv</b>"), std::string::npos);
  EXPECT_NE(page.find("8 tests: "), std::string::npos);
  EXPECT_NE(page.find("<span class=\"count-n\">2 NORMAL</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"count-w\">2 WARNING</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"count-a\">4 ACTION</span>"), std::string::npos);
  // Four significant digits tell 0.0501 from 0.0499 in the table.
  EXPECT_NE(page.find("<td>0.05010</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>0.04990</td>"), std::string::npos);
  // The heading, the table, the overview, the charts, in this order.
  const std::size_t heading = page.find("class=\"counts\"");
  const std::size_t table = page.find("<table>");
  const std::size_t overview = page.find("class=\"overview\"");
  const std::size_t chart = page.find("class=\"test\"");
  EXPECT_LT(heading, table);
  EXPECT_LT(table, overview);
  EXPECT_LT(overview, chart);
  EXPECT_NE(chart, std::string::npos);
}

TEST(HtmlPage, SameTestsSameBytes) {
  std::vector<PageTest> tests = {TestWithLevel(0.3), TestWithLevel(0.07, 0), TestWithLevel(0.01)};
  EXPECT_EQ(PageHtml("a.inp", tests), PageHtml("a.inp", tests));
}

TEST(HtmlPage, ATestWithoutCustomerNonconformanceIsHollowAndMarked) {
  std::vector<PageTest> tests = {TestWithLevel(0.195, 0), TestWithLevel(0.012, 1)};
  const std::string page = PageHtml("spread.inp", tests);
  EXPECT_EQ(1u, Occurrences(page, "<circle class=\"pt n ho\""));
  EXPECT_EQ(1u, Occurrences(page, "<circle class=\"pt a\""));
  EXPECT_EQ(0u, Occurrences(page, "<circle class=\"pt a ho\""));
  EXPECT_EQ(1u, Occurrences(page, "is actually useless because dc = 0</span>"));
  // Its chart says why it has no EXACT curve; the other test has one.
  EXPECT_EQ(1u, Occurrences(page, "dc = 0: no EXACT curve"));
  EXPECT_EQ(1u, Occurrences(page, "<polyline class=\"ce\""));
  EXPECT_EQ(2u, Occurrences(page, "<polyline class=\"ch\""));
}

TEST(HtmlPage, OneTestHasNoOverview) {
  const std::string page = PageHtml("one.inp", {TestWithLevel(0.5)});
  EXPECT_EQ(std::string::npos, page.find("class=\"overview\""));
  EXPECT_EQ(1u, Occurrences(page, "<svg "));
  EXPECT_NE(page.find("1 test: "), std::string::npos);
}

TEST(HtmlPage, CurvesHaveAtLeast64Points) {
  const std::string page = PageHtml("one.inp", {TestWithLevel(0.5)});
  // The chart whole, its legend's last item and its end.
  EXPECT_NE(std::string::npos, page.find("converged, &gt;1 % off</text>\n</svg></section>"));
  for (const char* curve : {"<polyline class=\"ce\"", "<polyline class=\"ch\""}) {
    const std::size_t at = page.find(curve);
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = page.find("points=\"", at) + 8;
    const std::size_t to = page.find('"', from);
    EXPECT_GE(Occurrences(page.substr(from, to - from), ","), 64u) << curve;
  }
}

TEST(HtmlPage, LabelsAreEscapedEverywhere) {
  const std::string page =
      PageHtml("<in>.csv", {TestWithLevel(0.5, 1, "<b>&\"x\""), TestWithLevel(0.01, 1, "y")});
  EXPECT_EQ(std::string::npos, page.find("<b>&\"x"));
  EXPECT_EQ(std::string::npos, page.find("<in>"));
  // The table, the overview's point and the chart's heading and title.
  EXPECT_EQ(4u, Occurrences(page, "&lt;b&gt;&amp;&quot;x&quot;"));
}

TEST(HtmlPage, BeyondFiveHundredTestsOnlyWarningAndActionHaveCharts) {
  const struct {
    std::size_t tests;
    std::size_t charts;
    const char* sentence;  // "" for none
  } kCases[] = {
      {2, 2, ""},
      {500, 500, ""},
      // Every third test NORMAL: 501 tests have 167 NORMAL, 334 others.
      {501, 334,
       "With more than 500 tests, only the WARNING and ACTION tests have a chart of their own "
       "here (334 of 501); every test is in the table and the overview."},
      // 750 WARNING or ACTION, the first 500 of them charted: the last one
      // is test 750 (the 500th of 2 in every 3).
      {1125, 500,
       "With more than 500 tests, only the WARNING and ACTION tests have a chart of their own "
       "here (500 of 1125), the first 500 of the 750 in test order; every test is in the table "
       "and the overview."},
  };
  for (const auto& c : kCases) {
    std::vector<PageTest> tests;
    for (std::size_t i = 0; i < c.tests; ++i) {
      const double levels[] = {0.3, 0.07, 0.01};
      tests.push_back(TestWithLevel(levels[i % 3]));
    }
    const std::string page = PageHtml("many.csv", tests);
    EXPECT_EQ(c.charts,
              Occurrences(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"test\""))
        << c.tests;
    EXPECT_EQ(c.tests, Occurrences(page, "<tr id=\"row-")) << c.tests;
    EXPECT_EQ(c.tests, Occurrences(page, "<circle class=\"pt ")) << c.tests;
    EXPECT_EQ(*c.sentence != '\0', page.find("class=\"charts-note\"") != std::string::npos);
    if (*c.sentence != '\0') {
      EXPECT_NE(std::string::npos, page.find(c.sentence)) << c.tests;
      // The NORMAL tests have none: the first test is NORMAL, the second not;
      // the table links to charts that are there only.
      EXPECT_EQ(std::string::npos, page.find("id=\"test-1\""));
      EXPECT_NE(std::string::npos, page.find("id=\"test-2\""));
      EXPECT_EQ(std::string::npos, page.find("href=\"#test-1\""));
      EXPECT_NE(std::string::npos, page.find("href=\"#test-2\""));
    }
    if (c.tests == 1125) {
      EXPECT_NE(std::string::npos, page.find("id=\"test-750\""));
      EXPECT_EQ(std::string::npos, page.find("id=\"test-752\""));
    }
  }
}

TEST(HtmlPage, LevelsBelowTheAxisAreDrawnAtItsEdgeWithAMark) {
  const std::string page =
      PageHtml("edge.inp", {TestWithLevel(1e-7), TestWithLevel(2e-6), TestWithLevel(0)});
  EXPECT_EQ(2u, Occurrences(page, "<circle class=\"pt a below\""));
  EXPECT_EQ(2u, Occurrences(page, "<path class=\"edge\""));
  EXPECT_EQ(2u, Occurrences(page, "(below 1e-6, drawn at the edge)"));
}

}  // namespace

namespace {

// The number in a page's text right after the first occurrence of key from
// at on; NaN when there is none.
double NumberAfter(const std::string& page, const std::string& key, std::size_t at = 0) {
  const std::size_t found = page.find(key, at);
  if (found == std::string::npos) return NAN;
  return std::strtod(page.c_str() + found + key.size(), nullptr);
}

// A plan's page: the ns = 5000, ds = 10, three-times-the-rate plan, whose
// answers R's pbeta and pbinom give by brute force over every nc: ACTION's
// power first reaches 0.8 at nc = 1512 (0.8005207) and holds from 1895.
// Each mark, read back through the chart's log nc axis (x = 80 + 620
// log10(nc) / log10(end)) and its power axis (y = 250 - 216 power), stands
// within half a pixel of those figures.
TEST(PlanPage, MarksTheAnswersWhereRPutsThem) {
  PagePlan plan;
  plan.settings = {5000, 10, true, 3.0, 0.0};
  ComputePlan(plan.settings, &plan.result);
  plan.label = "Lot <7731>";
  const std::string page = PlanPageHtml("plans.csv", {plan});
  EXPECT_NE(std::string::npos, page.find("<p class=\"counts\">1 plan.</p>"));
  EXPECT_NE(std::string::npos, page.find("Lot &lt;7731&gt;"));
  EXPECT_EQ(3u, Occurrences(page, "data-criterion=\""));
  const double end = NumberAfter(page, "data-nc-end=\"");
  ASSERT_GT(end, 1895);
  const auto x = [end](double nc) { return 80 + 620 * std::log10(nc) / std::log10(end); };
  const auto y = [](double power) { return 250 - 216 * power; };
  const std::size_t first = page.find("data-mark=\"first\"");
  ASSERT_NE(std::string::npos, first);
  EXPECT_NEAR(x(1512), NumberAfter(page, "cx=\"", first), 0.5);
  EXPECT_NEAR(y(0.8005207), NumberAfter(page, "cy=\"", first), 0.5);
  EXPECT_NE(std::string::npos, page.find("action: power 0.8005 first at nc = 1512"));
  const std::size_t holds = page.find("data-mark=\"holds\"");
  ASSERT_NE(std::string::npos, holds);
  EXPECT_NEAR(x(1895) - 4, NumberAfter(page, "x=\"", holds), 0.5);
  EXPECT_NE(std::string::npos, page.find("action: power at least the target from nc = 1895"));
  // The target line.
  const std::size_t target = page.find("<line class=\"tg\"");
  ASSERT_NE(std::string::npos, target);
  EXPECT_NEAR(y(0.8), NumberAfter(page, "y1=\"", target), 0.5);
}

// A plan whose target is never reached marks its most power instead: for
// ns = 1000, ds = 2 at three times the rate, EXACT's power is at most 0.281,
// at nc = 5387 (R's brute force to 10^6).
TEST(PlanPage, MarksTheMostPowerOfATargetNotReached) {
  PagePlan plan;
  plan.settings = {1000, 2, true, 3.0, 0.0};
  ComputePlan(plan.settings, &plan.result);
  const std::string page = PlanPageHtml("the command line", {plan});
  EXPECT_EQ(1u, Occurrences(page, "data-mark=\"most\""));
  EXPECT_NE(std::string::npos, page.find("exact: most power 0.28"));
  EXPECT_NE(std::string::npos, page.find("at nc = 5387, the target not reached"));
  EXPECT_EQ(2u, Occurrences(page, "data-mark=\"first\""));
}

}  // namespace
