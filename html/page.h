// The run's report as one HTML page: a heading with the counts per range, a
// table of every test, an overview chart of the H109 levels and a chart per
// test of the levels against ns/nc. Self-contained (inline SVG and CSS, no
// script, font, image or style sheet from elsewhere) and the same bytes for
// the same tests and heading: nothing else in it depends on the clock or
// the machine.
#ifndef BIASCHK_HTML_PAGE_H_
#define BIASCHK_HTML_PAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "biastest/report.h"
#include "planning/plan.h"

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
  double rateRatio;  // infinite when ds = 0 < dc, not a number when ds = dc = 0
  double exactBound95;  // the EXACT lower bound at 95 %
  std::string label;
};

// Every test has a chart of its own up to this many tests; beyond, the
// WARNING and ACTION tests only, the first this many of them.
constexpr std::size_t kMaxChartedTests = 500;

// The most tests a page holds: the run's first this many. The page keeps a
// small record of each (its counts, levels, range and bounds, and the label
// where the caller holds it) and the threshold rows of those that may have
// a chart, so that a run with a page takes a few MiB more than one without,
// however long its input. A sentence says how many more tests the run had.
constexpr std::size_t kMostPageTests = 100000;

// The figures of the test just reported, read from its result (the
// converged rows and the rate bounds must have been computed).
PageTest PageTestOf(const ParameterSettings& settings, const TestResult& result, const char* label);

// What the page's heading says beside the input's name: the title the run
// was given ("" for none) and its date and time, ISO 8601 ("" for none, as
// in a page built in a test).
struct PageHeading {
  std::string title;
  std::string date;
};

// The whole page for these tests, read from the named input.
std::string PageHtml(const char* inputName, const std::vector<PageTest>& tests,
                     const PageHeading& heading = PageHeading());

// What the page shows of one sample-size plan: as asked, and its answers.
struct PagePlan {
  PlanSettings settings;
  PlanResult result;
  std::string label;
};

// The page of a run of plans: a heading, a table of the plans' answers and
// a chart per plan of each criterion's power against nc, the saw drawn from
// its jumps (thinned to its extremes in a few thousand stretches, html/saw.h),
// the target power as a line, the first nc and the nc from which the target
// holds marked. The first kMaxChartedPlans plans have a chart, and the page
// holds the first kMostPagePlans plans; a sentence says so.
std::string PlanPageHtml(const char* inputName, const std::vector<PagePlan>& plans,
                         const PageHeading& heading = PageHeading());
constexpr std::size_t kMaxChartedPlans = 500;
constexpr std::size_t kMostPagePlans = 100000;

// The run's page, when one is open in the text layer: StartPage at the start
// of the run, AddPageTest after each test's report, WritePage at its normal
// end, before the files are closed. Nothing when no page is open. A label is
// kept as the pointer given, not copied (a table's labels stay for the whole
// run): it must stay as it is until WritePage.
void StartPage(const char* inputName);
void AddPageTest(const ParameterSettings& settings, const TestResult& result,
                 const char* label = "");
// A plan in place of a test, for a run of plans (its page is PlanPageHtml).
void AddPagePlan(const PlanSettings& settings, const PlanResult& result, const char* label = "");
void WritePage();
// The title and date of the run's pages, set before it starts.
void SetPageHeading(const PageHeading& heading);

// Text for HTML and SVG: &, <, >, " written as references; the controls
// written out as a terminal is shown them (\r, \n, \t, \xHH for each byte
// of the others, C1 and the bidirectional controls among them); a byte that
// is no UTF-8 character, which no XML text may hold, as U+FFFD.
std::string HtmlEscaped(const char* text);

#endif  // BIASCHK_HTML_PAGE_H_
