// What the rooms of the page share: the page on its way out, what it keeps
// of each test and plan, its text writers, the drawing of its charts, and
// each room's part of the page. Internal to html/; page.h is the page's
// face to the rest of the program.
#ifndef BIASCHK_HTML_PAGE_PARTS_H_
#define BIASCHK_HTML_PAGE_PARTS_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "html/page_figures.h"
#include "text/printf_forms.h"
#include "text/textio.h"

// ---- The page on its way out (page.cc).

// A page on its way out: built a piece at a time and, for the run's page
// file, handed to the file whenever a piece of kSpillBytes is there, so that
// a page of 100,000 tests never stands whole in memory.
struct PageOut {
  std::string text;
  bool toFile;
};

// Hands the page's text to its file when enough of it is there.
void SpillPage(PageOut& page);

// A page's start, up to its heading: the document's head with the style,
// and BiasChk's name and version, or the run's title above them, and the
// run's date. name is the input's, escaped.
void PageStart(std::string& out, const std::string& name, const PageHeading& heading);
// The heading SetPageHeading set for the run's pages.
const PageHeading& RunPageHeading();

// ---- What the page keeps (page.cc).

// What the page keeps of a test: what its table and its overview point
// print, the label as the caller holds it, and the threshold rows only for
// a test that may have a chart (the first kMaxChartedTests, and the first
// kMaxChartedTests WARNING and ACTION tests).
struct ThresholdRows {
  double exact[kThresholdColumns];
  double h109[kThresholdColumns];
  double convergedExact[kThresholdColumns];
  double convergedH109[kThresholdColumns];
};

struct TestRecord {
  ParameterSettings settings;
  double ratio;
  double exactLevel;
  double h109Level;
  double rateRatio;
  double exactBound95;
  const char* label;
  std::int32_t rows;  // in TestStore::rows; -1 for none
};

struct TestStore {
  // A deque grows a block at a time: no copy of every record on the way.
  std::deque<TestRecord> records;
  std::vector<ThresholdRows> rows;
  std::size_t flagged = 0;  // WARNING and ACTION tests among the records
  // The tests beyond the page's, counted by range.
  std::size_t more = 0;
  std::size_t moreCounts[3] = {0, 0, 0};
};

// A kept test as the page's writers take it; a test kept without its rows
// has none (it has no chart).
PageTest TestAt(const TestStore& store, std::size_t index);

// What the page keeps of a plan: as asked, its answers, and its label as
// the caller holds it.
struct PlanRecord {
  PlanSettings settings;
  PlanResult result;
  const char* label;
};

struct PlanStore {
  std::deque<PlanRecord> records;
  std::size_t more = 0;  // plans beyond the page's
};

PagePlan PlanAt(const PlanStore& store, std::size_t index);

// The Okabe-Ito palette, which readers with any of the common colour
// deficiencies tell apart: a range's colour, with its word beside it
// everywhere it is shown.
constexpr const char* kRangeClasses[] = {"normal", "warning", "action"};

inline int RangeIndex(double h109Level) { return static_cast<int>(RangeOfH109Level(h109Level)); }

// ---- The page's text writers (page_text.cc).

inline void AddText(std::string& out, const char* text) { out += text; }

// Appends the text of a printf format, its conversions written byte for
// byte as the C library writes them, by the text layer's formatter; a break
// or an end signal that has come is taken up first (building a page of
// many charts takes a while). A macro, so that the compiler checks each
// format against its arguments and the page calls the formatter itself: a
// page of 500 charts formats some 100,000 texts.
#define AddFormatted(out, ...) (PollInterruption(), AppendFormat(out, __VA_ARGS__))

// A level or ratio to 4 significant digits, trailing zeros kept, so that
// 0.05010 and 0.04987 are told apart.
void AddSignificant(std::string& out, double value);
// A ratio in a tooltip's sentence, as AddSignificant writes it but for the
// point after a whole number of four digits ("6741." as 6741), which would
// read as the sentence's end.
void AddRatioInTitle(std::string& out, double value);

// ---- Drawing in SVG (svg.cc): what both kinds of chart draw with.

// Every chart's frame: its width, and the plot area's left and right.
constexpr double kWidth = 780;
constexpr double kLeft = 80;
constexpr double kRight = 700;

// A coordinate with one decimal, a trailing ".0" left off.
void SvgCoordinate(std::string& out, double value);
// "x,y", each as SvgCoordinate writes it. Inline, as SvgLevelY: a page of
// 500 charts draws some 65,000 points of their curves.
inline void SvgPoint(std::string& out, double x, double y) {
  PollInterruption();  // a saw of many jumps is long to draw
  SvgCoordinate(out, x);
  out += ',';
  SvgCoordinate(out, y);
}
// A line of the class cls, its ends with one decimal as "%.1f" writes them
// (the ticks and grid of 500 charts are some 20,000 lines).
void SvgLine(std::string& out, const char* cls, double x1, double y1, double x2, double y2);
// The path of the triangle that marks a point below the plot, under x at
// its bottom edge: "M...h6l-3,5z".
void SvgEdgeMark(std::string& out, double x, double bottom);
// A round value of a log axis, 10^power.
void SvgDecadeLabel(std::string& out, int power);
// Where a level stands on a log axis of decades decades, 10^0 at top and
// 10^-decades at bottom.
inline double SvgLevelY(double level, double top, double bottom, int decades) {
  return top + (-std::log10(level)) / decades * (bottom - top);
}
// Horizontal level lines and their labels at the left, over a log axis.
void SvgLevelAxis(std::string& out, double top, double bottom, int decades, const char* quantity);
// The range's bounds on the H109 level as lines across the plot, labelled
// at its right.
void SvgBoundLines(std::string& out, double top, double bottom, int decades);
// The plot area's frame.
void SvgFrame(std::string& out, double top, double bottom);

// ---- The rooms of a page of tests.

// "Test N (label): ns = ..., nc = ..., ds = ..., dc = ..." (test_chart.cc).
void TestTitle(std::string& out, std::size_t number, const PageTest& test);
// A test's chart of its levels against ns/nc (test_chart.cc).
void TestChart(std::string& out, std::size_t number, const PageTest& test);
// The overview chart of every test's H109 level (overview.cc).
void OverviewChart(PageOut& page, const TestStore& tests);
// The table of the tests, charted[i] when test i + 1 has a chart of its own
// to link to (test_table.cc).
void TestTable(PageOut& page, const TestStore& store, const std::vector<bool>& charted);
// With the batch's summary (--summary): its sentences and the tests that
// stand at a false discovery rate of 5 %; nothing without one.
void SummaryPart(PageOut& page, const TestStore& store);

// ---- The rooms of a page of plans.

// The customer rate's ratio to the supplier's: as given, or of the rate
// given; none (false) for a rate given with ds = 0 (plan_table.cc).
bool PlanRatio(const PagePlan& plan, double* ratio);
// The table of the plans' answers and the note below it (plan_table.cc).
void PlanTable(PageOut& page, const PlanStore& store);
// A plan's chart of each criterion's power against nc (plan_chart.cc).
void PlanChart(std::string& out, std::size_t number, const PagePlan& plan);

#endif  // BIASCHK_HTML_PAGE_PARTS_H_
