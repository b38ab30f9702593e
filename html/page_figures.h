// What the page shows of a test or a plan, and how many it holds: the
// figures the run hands to the page and its rooms share.
#ifndef BIASCHK_HTML_PAGE_FIGURES_H_
#define BIASCHK_HTML_PAGE_FIGURES_H_

#include <cstddef>
#include <string>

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

// What the page's heading says beside the input's name: the title the run
// was given ("" for none) and its date and time, ISO 8601 ("" for none, as
// in a page built in a test).
struct PageHeading {
  std::string title;
  std::string date;
};

// What the page shows of one sample-size plan: as asked, and its answers.
struct PagePlan {
  PlanSettings settings;
  PlanResult result;
  std::string label;
};

// The first this many plans have a chart; the page holds the first
// kMostPagePlans plans, and a sentence says so of the rest.
constexpr std::size_t kMaxChartedPlans = 500;
constexpr std::size_t kMostPagePlans = 100000;

#endif  // BIASCHK_HTML_PAGE_FIGURES_H_
