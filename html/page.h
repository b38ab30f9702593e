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
#include "history/history.h"
#include "html/page_figures.h"
#include "planning/plan.h"

// The figures of the test just reported, read from its result (the
// converged rows and the rate bounds must have been computed).
PageTest PageTestOf(const ParameterSettings& settings, const TestResult& result, const char* label);

// The whole page for these tests, read from the named input.
std::string PageHtml(const char* inputName, const std::vector<PageTest>& tests,
                     const PageHeading& heading = PageHeading());

// The page of a run of plans: a heading, a table of the plans' answers and
// a chart per plan of each criterion's power against nc, the saw drawn from
// its jumps (thinned to its extremes in a few thousand stretches, html/saw.h),
// the target power as a line, the first nc and the nc from which the target
// holds marked. The first kMaxChartedPlans plans have a chart, and the page
// holds the first kMostPagePlans plans; a sentence says so.
std::string PlanPageHtml(const char* inputName, const std::vector<PagePlan>& plans,
                         const PageHeading& heading = PageHeading());

// One supplier of a run of histories as its page takes it: the lots, their
// labels and lines (each count long, kept by the caller until the page is
// written) and the pooled result.
struct PageSupplier {
  std::string name;  // "" for a table without a supplier column
  const HistoryLot* lots;
  std::size_t count;
  const char* const* labels;
  const long* lines;
  HistoryResult result;
};

// The first kMaxChartedHistories suppliers have a section and a chart; a
// chart pools at most kMaxHistoryPoints prefixes of the lots.
constexpr std::size_t kMaxChartedHistories = 500;
constexpr std::size_t kMaxHistoryPoints = 200;

// The ranking holds the kMostRankedHistories suppliers of smallest pooled
// level; a sentence counts the rest by range.
constexpr std::size_t kMostRankedHistories = 100000;

// The suppliers a page of histories keeps, given in table order: the first
// kMaxChartedHistories (their sections), those the ranking holds (a heap,
// the largest level, then the latest, on top), and the rest counted.
struct HistoryStore {
  struct Ranked {
    std::size_t order;  // from 0, in table order
    PageSupplier supplier;
  };
  std::vector<PageSupplier> sections;
  std::vector<Ranked> ranked;
  std::size_t count = 0;  // every supplier given
  std::size_t more = 0;  // those the ranking does not hold
  std::size_t moreCounts[3] = {0, 0, 0};  // by range, as ResultRange
  double moreLeast = 0;  // the least pooled level of those
};
void KeepHistory(HistoryStore& store, const PageSupplier& supplier);

// The page of a run of histories: the suppliers ranked by pooled EXACT
// level, then each supplier's lots, pooled result and chart.
std::string HistoryPageHtml(const char* inputName, const std::vector<PageSupplier>& suppliers,
                            const PageHeading& heading = PageHeading());
// The page of a store's suppliers written as the run's page, when one is
// open, with the run's heading; nothing when none is open.
void WriteHistoryPage(const char* inputName, const HistoryStore& store);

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
