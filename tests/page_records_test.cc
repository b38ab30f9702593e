// What a page of tests keeps: the first 100,000 tests, with a sentence
// that counts the rest by range, and the threshold rows of the tests that
// may have a chart, so that a chart late in a long run still has its marks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "html/page.h"
#include "tests/occurrences.h"

namespace {

// A test of ds = 0, dc = 1 (its threshold rows as the worked table gives
// them) with the given H109 level.
PageTest TestWithLevel(double h109Level) {
  PageTest test;
  test.settings = {50, 5, 0, 1};
  test.ratio = 10;
  test.exactLevel = 0.0909;
  test.h109Level = h109Level;
  const double exact[] = {99, 19, 9, 3, 1};
  const double h109[] = {11.372, 3.376, 1.846, 0.675, 0.195};
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = exact[i];
    test.convergedExactRow[i] = exact[i];
    test.h109Row[i] = h109[i];
    test.convergedH109Row[i] = h109[i];
  }
  test.rateRatio = INFINITY;
  test.exactBound95 = 0.5;
  return test;
}

TEST(PageRecords, HoldsTheFirst100000TestsAndCountsTheRest) {
  const struct {
    std::size_t normal, warning, action;  // in this order
    const char* heading;
    const char* note;  // "" for none
  } kCases[] = {
      {99990, 5, 5, "100000 tests: ", ""},
      {100000, 0, 1, "100000 tests: ",
       "<p class=\"more-note\">This page holds the first 100000 of the run's 100001 tests. The "
       "other one (0 NORMAL, 0 WARNING, 1 ACTION) is reported in the output file and in the CSV, "
       "when one is written; the counts, the table and the charts here are those of the first "
       "100000.</p>"},
      {99998, 4, 6, "100000 tests: ",
       "<p class=\"more-note\">This page holds the first 100000 of the run's 100008 tests. The "
       "other 8 (0 NORMAL, 2 WARNING, 6 ACTION) are reported in the output file and in the CSV, "
       "when one is written;"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.normal + c.warning + c.action);
    std::vector<PageTest> tests(c.normal, TestWithLevel(0.3));
    tests.insert(tests.end(), c.warning, TestWithLevel(0.07));
    tests.insert(tests.end(), c.action, TestWithLevel(0.01));
    const std::string page = PageHtml("many.csv", tests);
    EXPECT_NE(std::string::npos, page.find(c.heading));
    EXPECT_EQ(100000u, Occurrences(page, "<tr id=\"row-"));
    EXPECT_EQ(100000u, Occurrences(page, "<circle class=\"point "));
    EXPECT_EQ(std::string::npos, page.find("id=\"row-100001\""));
    EXPECT_EQ(*c.note != '\0', page.find("class=\"more-note\"") != std::string::npos);
    if (*c.note != '\0') {
      EXPECT_NE(std::string::npos, page.find(c.note));
      // In the heading, before the table.
      EXPECT_LT(page.find("class=\"more-note\""), page.find("<table>"));
    }
  }
}

// Beyond 500 tests the WARNING and ACTION ones have charts, wherever they
// stand in the run: their charts have every threshold mark, as the first
// tests' charts do, and no figure is missing.
TEST(PageRecords, ALateChartHasItsMarks) {
  const struct {
    std::size_t normalFirst;
    std::size_t flagged;
    std::size_t charts;
  } kCases[] = {{3, 2, 5}, {600, 3, 3}, {2000, 700, 500}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.normalFirst);
    std::vector<PageTest> tests(c.normalFirst, TestWithLevel(0.3));
    tests.insert(tests.end(), c.flagged, TestWithLevel(0.01));
    const std::string page = PageHtml("late.csv", tests);
    EXPECT_EQ(c.charts,
              Occurrences(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"test\""));
    // Five EXACT and five H109 marks a chart.
    EXPECT_EQ(5 * c.charts, Occurrences(page, "<title>EXACT "));
    EXPECT_EQ(10 * c.charts, Occurrences(page, " threshold: ns/nc = "));
    EXPECT_EQ(std::string::npos, page.find("nan"));
  }
}

}  // namespace
