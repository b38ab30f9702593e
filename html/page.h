// The run's report as one HTML page: a heading with the counts per range, a
// table of every test, an overview chart of the H109 levels and a chart per
// test of the levels against ns/nc. Self-contained (inline SVG and CSS, no
// script, font, image or style sheet from elsewhere) and the same bytes for
// the same tests: nothing in it depends on the clock or the machine.
#ifndef BIASCHK_HTML_PAGE_H_
#define BIASCHK_HTML_PAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "biastest/report.h"

// What the page shows of one test, taken from its figures once its report
// is written.
struct PageTest {
  ParameterSettings settings;
  double ratio;
  double exactLevel;  // dc > 0 only
  double h109Level;
  double exactRow[kThresholdColumns];
  double h109Row[kThresholdColumns];
  double convergedExactRow[kThresholdColumns];
  double convergedH109Row[kThresholdColumns];
  double rateRatio;     // infinite when ds = 0 < dc, not a number when ds = dc = 0
  double exactBound95;  // the EXACT lower bound at 95 %
  std::string label;
};

// Every test has a chart of its own up to this many tests; beyond, the
// WARNING and ACTION tests only, the first this many of them.
constexpr std::size_t kMaxChartedTests = 500;

// The figures of the test just reported, read from its result (the
// converged rows and the rate bounds must have been computed).
PageTest PageTestOf(const ParameterSettings& settings, const TestResult& result,
                    const char* label);

// The whole page for these tests, read from the named input.
std::string PageHtml(const char* inputName, const std::vector<PageTest>& tests);

// The run's page, when one is open in the text layer: StartPage at the start
// of the run, AddPageTest after each test's report, WritePage at its normal
// end, before the files are closed. Nothing when no page is open.
void StartPage(const char* inputName);
void AddPageTest(const ParameterSettings& settings, const TestResult& result,
                 const char* label = "");
void WritePage();

// Text for HTML and SVG: &, <, >, " written as references; control
// characters, which no XML text may hold, as \xHH; bytes that are not
// UTF-8 as U+FFFD.
std::string HtmlEscaped(const char* text);

#endif  // BIASCHK_HTML_PAGE_H_
