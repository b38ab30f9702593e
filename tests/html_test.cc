// The HTML page built from tests' figures: its escaping, the counts in its
// heading, the overview's points, the charts drawn and the rule for many
// tests. The figures are set by hand; the page only shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "html/page.h"
#include "tests/occurrences.h"
#include "html/run_date.h"
#include "text/shown.h"

namespace {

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
  EXPECT_NE(page.find("<span class=\"count-normal\">2 NORMAL</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"count-warning\">2 WARNING</span>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"count-action\">4 ACTION</span>"), std::string::npos);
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
  EXPECT_EQ(1u, Occurrences(page, "<circle class=\"point normal hollow\""));
  EXPECT_EQ(1u, Occurrences(page, "<circle class=\"point action\""));
  EXPECT_EQ(0u, Occurrences(page, "<circle class=\"point action hollow\""));
  EXPECT_EQ(1u, Occurrences(page, "is actually useless because dc = 0</span>"));
  // Its chart says why it has no EXACT curve; the other test has one.
  EXPECT_EQ(1u, Occurrences(page, "dc = 0: no EXACT curve"));
  EXPECT_EQ(1u, Occurrences(page, "<polyline class=\"curve-exact\""));
  EXPECT_EQ(2u, Occurrences(page, "<polyline class=\"curve-h109\""));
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
  for (const char* curve : {"<polyline class=\"curve-exact\"", "<polyline class=\"curve-h109\""}) {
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
    EXPECT_EQ(c.tests, Occurrences(page, "<circle class=\"point ")) << c.tests;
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

// A page's text with its markup left out.
std::string TextOf(const std::string& markup) {
  std::string text;
  bool inTag = false;
  for (char c : markup) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  return text;
}

// The paragraph of the heading's counts, as text.
std::string CountsOf(const std::string& page) {
  const std::size_t from = page.find("<p class=\"counts\">");
  const std::size_t to = page.find("</p>", from);
  if (from == std::string::npos || to == std::string::npos) return "";
  return TextOf(page.substr(from, to - from));
}

// The WARNING and ACTION tests where the customer found nothing (dc = 0),
// whose levels are actually useless, are counted apart in the heading; a
// NORMAL one is not.
TEST(HtmlPage, HeadingCountsTheTestsWithDcZeroApart) {
  const struct {
    std::vector<PageTest> tests;
    const char* counts;
  } kCases[] = {
      {{TestWithLevel(0.01), TestWithLevel(0.02), TestWithLevel(0.03)},
       "3 tests: 0 NORMAL, 0 WARNING, 3 ACTION."},
      {{TestWithLevel(0.01), TestWithLevel(0.02, 0), TestWithLevel(0.03, 0)},
       "3 tests: 0 NORMAL, 0 WARNING, 3 ACTION (of them 2 with dc = 0: the customer found "
       "nothing)."},
      {{TestWithLevel(0.5, 0), TestWithLevel(0.07), TestWithLevel(0.08, 0), TestWithLevel(0.01),
        TestWithLevel(0.02, 0), TestWithLevel(0.03, 0)},
       "6 tests: 1 NORMAL, 2 WARNING (of them 1 with dc = 0: the customer found nothing), 3 "
       "ACTION (of them 2 with dc = 0)."},
      {{TestWithLevel(0.5, 0), TestWithLevel(0.2, 0)}, "2 tests: 2 NORMAL, 0 WARNING, 0 ACTION."},
      {{TestWithLevel(0.09, 0)},
       "1 test: 0 NORMAL, 1 WARNING (of them 1 with dc = 0: the customer found nothing), 0 "
       "ACTION."},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.counts, CountsOf(PageHtml("lots.csv", c.tests)));
  }
}

// The heading block: the title given (escaped, in the window's name too)
// above BiasChk's name, and the run's date; without them the heading is as
// it always was. The plan page has the same.
TEST(HtmlPage, HeadingHasTheTitleAndTheDate) {
  const struct {
    PageHeading heading;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } kCases[] = {
      {{"", ""},
       {"<title>BiasChk " BIASCHK_VERSION ": in.csv</title>",
        "<body>\n<h1>BiasChk " BIASCHK_VERSION "</h1>\n<p>Tests for"},
       {"class=\"run\""}},
      {{"", "2027-01-05T01:02:03+01:00"},
       {"<h1>BiasChk " BIASCHK_VERSION "</h1>\n<p class=\"run\">Date of the run: <time "
        "datetime=\"2027-01-05T01:02:03+01:00\">2027-01-05T01:02:03+01:00</time></p>\n<p>Tests "
        "for"},
       {"BiasChk " BIASCHK_VERSION "."}},
      {{"Lot 1", ""},
       {"<h1>Lot 1</h1>\n<p class=\"run\">BiasChk " BIASCHK_VERSION ".</p>\n<p>Tests for"},
       {"<time"}},
      {{"Lot <7731> & \"M\xC3\xBCller\" 'A'\t\xFF", "1970-01-01T00:00:00+00:00"},
       {"<title>Lot &lt;7731&gt; &amp; &quot;M\xC3\xBCller&quot; 'A'\\t\xEF\xBF\xBD - "
        "BiasChk " BIASCHK_VERSION ": in.csv</title>",
        "<body>\n<h1>Lot &lt;7731&gt; &amp; &quot;M\xC3\xBCller&quot; 'A'\\t\xEF\xBF\xBD</h1>\n"
        "<p class=\"run\">BiasChk " BIASCHK_VERSION ". Date of the run: <time "
        "datetime=\"1970-01-01T00:00:00+00:00\">"},
       {"<7731>", "\"M\xC3\xBCller\"", "\t", "\xFF"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heading.title);
    PagePlan plan;
    plan.settings = {5000, 10, true, 3.0, 0.0};
    ComputePlan(plan.settings, &plan.result);
    for (const std::string& page : {PageHtml("in.csv", {TestWithLevel(0.5)}, c.heading),
                                    PlanPageHtml("in.csv", {plan}, c.heading)}) {
      for (const std::string& text : c.present) {
        std::string shown = text;
        // The plan page's heading goes on with its own sentence.
        if (page.find("<p>How many") != std::string::npos) {
          const std::size_t tests = shown.find("<p>Tests for");
          if (tests != std::string::npos) shown.replace(tests, std::string::npos, "<p>How many");
        }
        EXPECT_NE(std::string::npos, page.find(shown)) << shown;
      }
      for (const std::string& text : c.absent) {
        EXPECT_EQ(std::string::npos, page.find(text)) << text;
      }
    }
  }
}

// Printed, a heading is kept with what follows it and no cell wraps its
// words (a label and the dc = 0 note may wrap between theirs).
TEST(HtmlPage, PrintedHeadingsStayWithWhatFollowsAndCellsKeepTheirWords) {
  const std::string page = PageHtml("in.csv", {TestWithLevel(0.5, 0)});
  EXPECT_NE(std::string::npos,
            page.find("@media print{h1,h2,h3{break-after:avoid;page-break-after:avoid}"
                      "td{white-space:nowrap}td:nth-child(2),td .note{white-space:normal}}\n"));
  // The label is the second cell, the note within a cell.
  EXPECT_NE(std::string::npos, page.find("1</a></td><td class=\"left\"></td><td>50</td>"));
  EXPECT_NE(std::string::npos, page.find("<br/><span class=\"note\">is actually useless"));
}

// The chart's mapping of levels, from its data-y-log="top bottom 0 -decades".
struct LevelMap {
  double top = NAN, bottom = NAN, decades = NAN;
  double Y(double level) const { return top + -std::log10(level) / decades * (bottom - top); }
};

LevelMap LevelMapOf(const std::string& chart) {
  LevelMap map;
  const std::size_t at = chart.find("data-y-log=\"");
  if (at == std::string::npos) return map;
  double zero = NAN, lowest = NAN;
  if (std::sscanf(chart.c_str() + at + 12, "%lf %lf %lf %lf", &map.top, &map.bottom, &zero,
                  &lowest) == 4) {
    map.decades = -lowest;
  }
  return map;
}

// The first test chart of a page, from its svg to its end.
std::string FirstTestChart(const std::string& page) {
  const std::size_t from = page.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"test\"");
  if (from == std::string::npos) return "";
  return page.substr(from, page.find("</svg>", from) - from);
}

// The test of 2500/200/2/5 (its levels, from mpmath's betainc: EXACT
// I_p(5, 3) and H109 I_p(5.5, 2.5) at p = 1/13.5) with its threshold rows.
PageTest TestOfFarLevels() {
  PageTest test = TestWithLevel(7.254206974850e-06);
  test.settings = {2500, 200, 2, 5};
  test.ratio = 12.5;
  test.exactLevel = 4.123455409809e-05;
  const double exact[] = {3.2314866, 1.9303047, 1.4763492, 0.9458925, 0.5726141};
  const double h109[] = {2.4163677, 1.4563065, 1.1141747, 0.7090219, 0.4209452};
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = test.convergedExactRow[i] = exact[i];
    test.h109Row[i] = test.convergedH109Row[i] = h109[i];
  }
  test.rateRatio = 31.25;
  return test;
}

// Each test's level axis reaches down to the test's own levels: from 1 to
// the decade below the smaller of them (with a little room), 4 decades at
// least, 16 at most; a level below that is marked at the lower edge, under
// the observed ratio. A dc = 0 test's EXACT level counts for nothing.
TEST(HtmlPage, EachChartReachesDownToItsOwnLevels) {
  const struct {
    int dc;
    double exact, h109;
    int decades;
    std::size_t edgeMarks;
  } kCases[] = {
      {1, 0.09, 0.05, 4, 0},
      {1, 2e-4, 1.5e-4, 4, 0},
      {1, 3e-4, 1.1e-4, 5, 0},  // within 0.15 decades of the edge: one more
      {1, 4.123455409809e-05, 7.254206974850e-06, 6, 0},  // 2500/200/2/5
      {1, 9.9e-5, 5e-5, 5, 0},  // within [1e-5, 1e-4)
      {1, 3e-5, 1.5e-5, 5, 0},
      {1, 1e-5, 1e-5, 6, 0},  // on a decade: one more, not on the edge
      {0, 0, 0.02, 4, 0},
      {0, 0, 2e-7, 7, 0},
      {1, 3e-13, 2e-20, 16, 1},
      {1, 1e-25, 0, 16, 2},
      {1, NAN, NAN, 4, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.h109);
    PageTest test = TestWithLevel(c.h109, c.dc);
    test.exactLevel = c.exact;
    const std::string chart = FirstTestChart(PageHtml("far.csv", {test}));
    ASSERT_FALSE(chart.empty());
    const LevelMap map = LevelMapOf(chart);
    EXPECT_EQ(c.decades, map.decades);
    // The decades stay as tall as on four (54 pixels each) for the first
    // four, 27 pixels each beyond.
    EXPECT_DOUBLE_EQ(34 + 216 + 27 * (c.decades - 4), map.bottom);
    for (double level : {c.exact, c.h109}) {
      if (level > 0 && level >= std::pow(10.0, -c.decades) && (c.dc > 0 || level == c.h109)) {
        EXPECT_LE(map.Y(level), map.bottom - 0.5) << level;
      }
    }
    EXPECT_EQ(c.edgeMarks, Occurrences(chart, "<path class=\"edge level\"")) << c.h109;
    // Every decade labelled, the last one at the bottom.
    char last[48];
    std::snprintf(last, sizeof last, ">1e-%d</text>", c.decades);
    EXPECT_NE(std::string::npos, chart.find(last));
  }
}

// The points of a chart's curve of the given class.
std::vector<std::pair<double, double>> CurvePoints(const std::string& chart, const char* cls) {
  std::vector<std::pair<double, double>> points;
  const std::size_t at = chart.find(std::string("<polyline class=\"") + cls + "\"");
  if (at == std::string::npos) return points;
  const std::size_t from = chart.find("points=\"", at) + 8;
  const std::size_t to = chart.find('"', from);
  for (std::size_t i = from; i < to;) {
    double x = 0, y = 0;
    int used = 0;
    if (std::sscanf(chart.c_str() + i, "%lf,%lf%n", &x, &y, &used) != 2) break;
    points.emplace_back(x, y);
    i += static_cast<std::size_t>(used) + 1;
  }
  return points;
}

// I_p(a, b) for whole a and b: the chance of at least a successes in
// a + b - 1 trials of chance p, summed term by term.
double WholeBetaLevel(int a, int b, double p) {
  long double sum = 0, choose = 1;
  const int n = a + b - 1;
  for (int j = 0; j <= n; ++j) {
    if (j > 0) choose = choose * (n - j + 1) / j;
    if (j >= a)
      sum += choose * std::pow(static_cast<long double>(p), j) *
             std::pow(static_cast<long double>(1 - p), n - j);
  }
  return static_cast<double>(sum);
}

// A test's EXACT curve runs the whole ratio axis, from its left edge to its
// right, and each point stands at its level (the binomial sum, of whole
// shapes) read through the chart's own axes; where the level falls below
// the axis the curve goes on just under the lower edge, so that it leaves
// the plot there rather than stopping short of it. Levels in [1e-5, 1e-4)
// are within the plot.
TEST(HtmlPage, CurvesRunTheWholeAxisAndStandAtTheirLevels) {
  const struct {
    PageTest test;
    int a, b;  // the EXACT shapes, dc and ds + 1
    bool leavesThroughTheBottom;
  } kCases[] = {
      {TestWithLevel(0.195), 1, 1, false},
      {TestOfFarLevels(), 5, 3, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a);
    const std::string chart = FirstTestChart(PageHtml("c.csv", {c.test}));
    const LevelMap map = LevelMapOf(chart);
    double left = NAN, right = NAN, low = NAN, high = NAN;
    const std::size_t at = chart.find("data-x-log=\"");
    ASSERT_NE(std::string::npos, at);
    ASSERT_EQ(4,
              std::sscanf(chart.c_str() + at + 12, "%lf %lf %lf %lf", &left, &right, &low, &high));
    const auto points = CurvePoints(chart, "curve-exact");
    ASSERT_GE(points.size(), 64u);
    EXPECT_EQ(left, points.front().first);
    EXPECT_EQ(right, points.back().first);
    bool below = false, within = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double x = points[i].first;
      const double y = points[i].second;
      if (i > 0) {
        EXPECT_GT(x, points[i - 1].first);
      }
      const double ratio = std::pow(10.0, low + (x - left) / (right - left) * (high - low));
      const double level = WholeBetaLevel(c.a, c.b, 1 / (ratio + 1));
      const double expected = std::min(map.Y(level), map.bottom + 30);
      // x is written to a tenth of a pixel; the steepest part of the curve
      // turns that into a little more in y.
      EXPECT_NEAR(expected, y, 0.25) << "at x = " << x << ", level " << level;
      below = below || y > map.bottom;
      within = within || (level >= 1e-5 && level < 1e-4 && y < map.bottom);
    }
    EXPECT_EQ(c.leavesThroughTheBottom, below);
    EXPECT_EQ(c.leavesThroughTheBottom, within);
  }
}

// A converged threshold is marked beside the table's own where the two
// differ by more than 1 % of the converged one, and only there.
TEST(HtmlPage, TheConvergedMarkShowsOnlyWhereTheEntriesDifferByMoreThanOnePercent) {
  const struct {
    double converged;  // the H109 10 % entry, the table's being 1.846
    bool marked;
  } kCases[] = {
      {1.846, false},         {1.846 * 1.005, false},  {1.846 / 0.9901, false},
      {1.846 / 0.9899, true}, {1.846 / 1.0099, false}, {1.846 / 1.0101, true},
      {1.846 * 1.05, true},   {1.846 * 1.09, true},    {1.846 * 0.95, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.converged);
    PageTest test = TestWithLevel(0.195);
    test.convergedH109Row[2] = c.converged;
    const std::string chart = FirstTestChart(PageHtml("m.csv", {test}));
    EXPECT_EQ(c.marked ? 1u : 0u, Occurrences(chart, "carried to convergence"));
    EXPECT_EQ(c.marked ? 1u : 0u, Occurrences(chart, "H109 10 % threshold carried to convergence"));
  }
}

// A ratio in a tooltip stands alone: a whole number of four digits has no
// point after it that would read as the sentence's end; other ratios keep
// their four significant digits as the table shows them.
TEST(HtmlPage, ATooltipsRatioIsNoSentenceEnd) {
  const struct {
    double ratio;  // the EXACT 1 % entry, the observed ratio and the converged entry
    const char* shown;
  } kCases[] = {
      {6741, "6741"},       {999.5, "999.5"}, {1000, "1000"}, {9999.4, "9999"},
      {12346, "1.235e+04"}, {0.5, "0.5000"},  {30, "30.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ratio);
    PageTest test = TestWithLevel(0.195);
    test.ratio = c.ratio;
    test.exactRow[0] = c.ratio;
    test.convergedExactRow[0] = c.ratio * 2;  // more than 1 % off: marked too
    const std::string chart = FirstTestChart(PageHtml("r.csv", {test}));
    const std::string shown = c.shown;
    EXPECT_EQ(1u, Occurrences(chart, "EXACT 1 % threshold: ns/nc = " + shown + "</title>"));
    EXPECT_EQ(1u, Occurrences(chart, "observed ns/nc = " + shown + "</title>"));
    EXPECT_EQ(1u, Occurrences(chart, "(the table's search: " + shown + ")</title>"));
  }
}

// Seconds since 1970 as a date in UTC, by the proleptic Gregorian calendar;
// the expected texts are Python's datetime.fromtimestamp(s, timezone.utc).
TEST(RunDate, SecondsAsUtcDates) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } kCases[] = {
      {0, "1970-01-01T00:00:00+00:00"},          {68169600, "1972-02-29T00:00:00+00:00"},
      {951782400, "2000-02-29T00:00:00+00:00"},  {951868799, "2000-02-29T23:59:59+00:00"},
      {1234567890, "2009-02-13T23:31:30+00:00"}, {1799110923, "2027-01-05T01:02:03+00:00"},
      {4107542399, "2100-02-28T23:59:59+00:00"}, {kLastDateSeconds, "9999-12-31T23:59:59+00:00"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.text, UtcDateText(c.seconds)) << c.seconds;
  }
}

// SOURCE_DATE_EPOCH as the reproducible-builds convention has it: the
// decimal digits of a count of seconds, nothing else, up to the last
// second a four-digit year names.
TEST(RunDate, ReadsSourceDateEpochAsDigitsOnly) {
  const struct {
    const char* text;
    bool read;
    std::int64_t seconds;
  } kCases[] = {
      {"0", true, 0},
      {"0001", true, 1},
      {"1799110923", true, 1799110923},
      {"253402300799", true, kLastDateSeconds},
      {"253402300800", false, 0},
      {"99999999999999999999999999", false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1.5", false, 0},
      {"1e9", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : kCases) {
    std::int64_t seconds = -7;
    EXPECT_EQ(c.read, ReadDateEpoch(c.text, &seconds)) << c.text;
    EXPECT_EQ(c.read ? c.seconds : -7, seconds) << c.text;
  }
  EXPECT_FALSE(ReadDateEpoch(nullptr, nullptr));
}

TEST(HtmlPage, LevelsBelowTheAxisAreDrawnAtItsEdgeWithAMark) {
  const std::string page =
      PageHtml("edge.inp", {TestWithLevel(1e-7), TestWithLevel(2e-6), TestWithLevel(0)});
  EXPECT_EQ(2u, Occurrences(page, "<circle class=\"point action below\""));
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
  const std::size_t target = page.find("<line class=\"target\"");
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
