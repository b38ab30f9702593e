// The HTML page, built at the end of the run from what the page keeps of
// each test and handed to the text layer a piece at a time: its shell (the
// document's head, its style and heading), what it keeps, and the run's
// page. The rooms of its parts are named in page_parts.h.
#include "html/page.h"

#include <cmath>
#include <cstdint>

#include "html/page_parts.h"
#include "text/textio.h"

namespace {

const char kStyle[] =
    "body{font:15px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,Helvetica,Arial,sans-serif;"
    "color:#111;background:#fff;margin:24px auto;max-width:1000px;padding:0 12px}\n"
    "h1{font-size:24px;margin:0 0 4px}h2{font-size:17px;margin:18px 0 6px}\n"
    "table{border-collapse:collapse;font-size:13px;margin:8px 0}\n"
    "th,td{border:1px solid #bbb;padding:2px 6px;text-align:right;vertical-align:top}\n"
    "th{background:#eee}td.left{text-align:left}\n"
    ".swatch{display:inline-block;width:10px;height:10px;margin-right:4px;border:1px solid #000}\n"
    ".swatch.normal{background:#009E73}.swatch.warning{background:#E69F00}.swatch.action{"
    "background:#D55E00}\n"
    ".note{font-size:12px;color:#555}\n"
    "p.run{margin:0 0 10px;color:#444}\n"
    "section.chart{break-inside:avoid;page-break-inside:avoid;margin:12px 0}\n"
    "svg{max-width:100%;height:auto;font-size:12px;font-family:inherit}\n"
    "svg .axis{stroke:#000;stroke-width:1;fill:none}svg .grid{stroke:#ddd;stroke-width:1}\n"
    "svg .band-warning{fill:#fdf1d9}svg .band-action{fill:#f7dccb}\n"
    "svg .bound-warning{stroke:#E69F00;stroke-width:1.5;stroke-dasharray:6 3}"
    "svg .bound-action{stroke:#D55E00;stroke-width:1.5;stroke-dasharray:6 3}\n"
    "svg .point{stroke-width:1}svg .point.normal{fill:#009E73;stroke:#009E73}"
    "svg .point.warning{fill:#E69F00;stroke:#E69F00}svg "
    ".point.action{fill:#D55E00;stroke:#D55E00}\n"
    "svg .point.hollow{fill:#fff;stroke-width:2}svg .edge{fill:#000}\n"
    "svg .curve-exact{stroke:#0072B2;stroke-width:2;fill:none}svg "
    ".curve-h109{stroke:#CC79A7;stroke-width:2;fill:none}\n"
    "svg .observed{stroke:#000;stroke-width:1.5;stroke-dasharray:2 2}\n"
    "svg .mark-exact{fill:#0072B2}svg .mark-h109{fill:#CC79A7}svg "
    ".mark-converged{fill:#fff;stroke:#000;stroke-width:1.5}\n"
    "svg text.anchor-end{text-anchor:end}svg text.anchor-middle{text-anchor:middle}\n"
    "svg .power-action{stroke:#D55E00;stroke-width:1.5;fill:none}svg "
    ".power-warning{stroke:#E69F00;stroke-width:1.5;"
    "fill:none;stroke-dasharray:7 3}svg .power-exact{stroke:#0072B2;stroke-width:1.5;fill:none;"
    "stroke-dasharray:1.5 2.5}\n"
    "svg .marker-action{fill:#D55E00}svg .marker-warning{fill:#E69F00}svg "
    ".marker-exact{fill:#0072B2}"
    "svg .target{stroke:#000;stroke-width:1;stroke-dasharray:4 3}\n"
    "svg .marker-outline{stroke:#fff;stroke-width:1}svg .answer{stroke:#000;stroke-width:1.2}"
    "svg .cross{stroke-width:2.5;stroke-dasharray:none}\n"
    "table.plans{font-size:12px}table.plans td{white-space:nowrap}table.plans td,table.plans "
    "th{padding:2px 4px}table.plans th[colspan]{text-align:center}\n"
    "@media print{body{margin:0;max-width:none;font-size:11px}table{font-size:9px}"
    "thead{display:table-header-group}tr{break-inside:avoid}section.chart{break-inside:avoid}"
    "svg{width:100%}}\n"
    // Printed, a heading stays with what follows it, and no word in a cell
    // is wrapped (a label may wrap between its words, a note too).
    "@media print{h1,h2,h3{break-after:avoid;page-break-after:avoid}"
    "td{white-space:nowrap}td:nth-child(2),td .note{white-space:normal}}\n";

constexpr std::size_t kSpillBytes = 1 << 16;

}  // namespace

void SpillPage(PageOut& page) {
  if (!page.toFile || page.text.size() < kSpillBytes) return;
  PageBytes(page.text.data(), page.text.size());
  page.text.clear();
  // A break or an end signal that came while the page was built is taken
  // up here too, as the break handling takes one at any moment.
  PollInterruption();
}

// Picks from a result what the page shows and keeps it in a record of its own, so the page can be
// built after the run.
PageTest PageTestOf(const ParameterSettings& settings, const TestResult& result,
                    const char* label) {
  PageTest test;
  test.settings = settings;
  test.ratio = result.ratio;
  // Set to a fixed 0 at dc = 0, whatever the result holds there; TableRow then leaves it out.
  test.exactLevel = settings.dc > 0 ? result.exactLevel : 0;
  test.h109Level = result.h109Level;
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = result.exactRow[i];
    test.h109Row[i] = result.h109Row[i];
    test.convergedExactRow[i] = result.convergedExactRow[i];
    test.convergedH109Row[i] = result.convergedH109Row[i];
  }
  test.rateRatio = result.rateRatio;
  // Shown under the heading of the 95 % bound, so this index has to stay the one of that
  // confidence.
  test.exactBound95 = result.exactBounds[1];
  // A std::string must not be assigned a null pointer, so a missing label becomes an empty one,
  // which the titles leave out.
  test.label = label != nullptr ? label : "";
  return test;
}

namespace {

void KeepTest(TestStore& store, const PageTest& test, const char* label) {
  const ResultRange range = RangeOfH109Level(test.h109Level);
  if (store.records.size() >= kMostPageTests) {
    ++store.more;
    ++store.moreCounts[static_cast<int>(range)];
    return;
  }
  TestRecord record = {test.settings,  test.ratio,        test.exactLevel, test.h109Level,
                       test.rateRatio, test.exactBound95, label,           -1};
  const bool flagged = range != ResultRange::kNormal;
  if (store.records.size() < kMaxChartedTests || (flagged && store.flagged < kMaxChartedTests)) {
    ThresholdRows rows;
    for (int i = 0; i < kThresholdColumns; ++i) {
      rows.exact[i] = test.exactRow[i];
      rows.h109[i] = test.h109Row[i];
      rows.convergedExact[i] = test.convergedExactRow[i];
      rows.convergedH109[i] = test.convergedH109Row[i];
    }
    record.rows = static_cast<std::int32_t>(store.rows.size());
    store.rows.push_back(rows);
  }
  if (flagged) ++store.flagged;
  store.records.push_back(record);
}

}  // namespace

// A kept test as the page's writers take it; a test kept without its rows
// has none (it has no chart).
PageTest TestAt(const TestStore& store, std::size_t index) {
  const TestRecord& record = store.records[index];
  PageTest test;
  test.settings = record.settings;
  test.ratio = record.ratio;
  test.exactLevel = record.exactLevel;
  test.h109Level = record.h109Level;
  const ThresholdRows* rows = record.rows >= 0 ? &store.rows[record.rows] : nullptr;
  for (int i = 0; i < kThresholdColumns; ++i) {
    test.exactRow[i] = rows != nullptr ? rows->exact[i] : NAN;
    test.h109Row[i] = rows != nullptr ? rows->h109[i] : NAN;
    test.convergedExactRow[i] = rows != nullptr ? rows->convergedExact[i] : NAN;
    test.convergedH109Row[i] = rows != nullptr ? rows->convergedH109[i] : NAN;
  }
  test.rateRatio = record.rateRatio;
  test.exactBound95 = record.exactBound95;
  test.label = record.label;
  return test;
}

namespace {

void KeepPlan(PlanStore& store, const PlanSettings& settings, const PlanResult& result,
              const char* label) {
  if (store.records.size() >= kMostPagePlans) {
    ++store.more;
    return;
  }
  store.records.push_back(PlanRecord{settings, result, label != nullptr ? label : ""});
}

}  // namespace

PagePlan PlanAt(const PlanStore& store, std::size_t index) {
  const PlanRecord& record = store.records[index];
  return PagePlan{record.settings, record.result, record.label};
}

namespace {

// The sentence of a page that holds the run's first entries only: how many
// more the run had (counted by range for tests) and where they are.
void MoreNote(std::string& out, std::size_t held, std::size_t more, const char* what,
              const std::size_t* counts, const char* where) {
  if (more == 0) return;
  AddFormatted(
      out, "<p class=\"more-note\">This page holds the first %zu of the run's %zu %s. The other ",
      held, held + more, what);
  if (more == 1) {
    out += "one";
  } else {
    AddFormatted(out, "%zu", more);
  }
  if (counts != nullptr) {
    for (int range = 0; range < 3; ++range) {
      AddFormatted(out, "%s%zu %s", range == 0 ? " (" : ", ", counts[range], kRangeWords[range]);
    }
    out += ')';
  }
  AddFormatted(out,
               " %s reported in %s, when one is written; the counts, the table and the charts "
               "here are those of the first %zu.</p>\n",
               more == 1 ? "is" : "are", where, held);
}

}  // namespace

void PageStart(std::string& out, const std::string& name, const PageHeading& heading) {
  const std::string title = HtmlEscaped(heading.title.c_str());
  AddText(out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n");
  AddText(out, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
  AddText(out, "<title>");
  if (!title.empty()) {
    out += title;
    AddText(out, " - ");
  }
  AddText(out, "BiasChk " BIASCHK_VERSION ": ");
  out += name;
  AddText(out, "</title>\n<style>\n");
  AddText(out, kStyle);
  AddText(out, "</style>\n</head>\n<body>\n");
  if (title.empty()) {
    AddText(out, "<h1>BiasChk " BIASCHK_VERSION "</h1>\n");
  } else {
    AddText(out, "<h1>");
    out += title;
    AddText(out, "</h1>\n");
  }
  if (title.empty() && heading.date.empty()) return;
  AddText(out, "<p class=\"run\">");
  if (!title.empty()) AddText(out, "BiasChk " BIASCHK_VERSION ".");
  if (!heading.date.empty()) {
    const std::string date = HtmlEscaped(heading.date.c_str());
    AddText(out, title.empty() ? "" : " ");
    AddText(out, "Date of the run: <time datetime=\"");
    out += date;
    AddText(out, "\">");
    out += date;
    AddText(out, "</time>");
  }
  AddText(out, "</p>\n");
}

namespace {

void TestPage(PageOut& page, const char* inputName, const TestStore& store,
              const PageHeading& heading) {
  std::string& out = page.text;
  const std::deque<TestRecord>& tests = store.records;
  std::size_t counts[3] = {0, 0, 0};
  // Of each range, the tests with dc = 0, whose level is actually useless.
  std::size_t noneFound[3] = {0, 0, 0};
  for (const TestRecord& test : tests) {
    ++counts[RangeIndex(test.h109Level)];
    if (test.settings.dc == 0) ++noneFound[RangeIndex(test.h109Level)];
  }
  const std::string name = HtmlEscaped(inputName);
  PageStart(out, name, heading);
  AddText(out, "<p>Tests for downward bias in a supplier's reported defect rate, from <b>");
  out += name;
  AddFormatted(out, "</b>.</p>\n<p class=\"counts\">%zu %s: ", tests.size(),
               tests.size() == 1 ? "test" : "tests");
  bool told = false;  // what dc = 0 means
  for (int range = 0; range < 3; ++range) {
    AddFormatted(out, "%s<span class=\"swatch %s\"></span><span class=\"count-%s\">%zu %s</span>",
                 range > 0 ? ", " : "", kRangeClasses[range], kRangeClasses[range], counts[range],
                 kRangeWords[range]);
    // A WARNING or ACTION where the customer found nothing is no finding.
    if (range > 0 && noneFound[range] > 0) {
      AddFormatted(out, " <span class=\"dc0-%s\">(of them %zu with dc = 0%s)</span>",
                   kRangeClasses[range], noneFound[range],
                   told ? "" : ": the customer found nothing");
      told = true;
    }
  }
  AddText(out, ".</p>\n");
  MoreNote(out, tests.size(), store.more, "tests", store.moreCounts,
           "the output file and in the CSV");
  // Which tests have a chart: all of them up to kMaxChartedTests, beyond
  // that the WARNING and ACTION ones, as many as that again at most, so
  // that a page of any size stays one to open and mail.
  std::vector<bool> charted(tests.size(), false);
  std::size_t charts = 0;
  for (std::size_t i = 0; i < tests.size() && charts < kMaxChartedTests; ++i) {
    if (tests.size() <= kMaxChartedTests ||
        RangeOfH109Level(tests[i].h109Level) != ResultRange::kNormal) {
      charted[i] = true;
      ++charts;
    }
  }
  SummaryPart(page, store);
  TestTable(page, store, charted);
  if (tests.size() >= 2) OverviewChart(page, store);
  if (!tests.empty()) {
    AddText(out, "<h2>Each test: the levels against ns/nc</h2>\n");
    if (tests.size() > kMaxChartedTests) {
      const std::size_t candidates = counts[1] + counts[2];
      AddFormatted(
          out,
          "<p class=\"charts-note\">With more than %zu tests, only the WARNING and ACTION tests "
          "have a chart of their own here (%zu of %zu)",
          kMaxChartedTests, candidates < kMaxChartedTests ? candidates : kMaxChartedTests,
          tests.size());
      if (candidates > kMaxChartedTests) {
        AddFormatted(out, ", the first %zu of the %zu in test order", kMaxChartedTests, candidates);
      }
      AddText(out, "; every test is in the table and the overview.</p>\n");
    }
    for (std::size_t i = 0; i < tests.size(); ++i) {
      if (!charted[i]) continue;
      TestChart(out, i + 1, TestAt(store, i));
      SpillPage(page);
    }
  }
  AddText(out, "</body>\n</html>\n");
}

void PlanPage(PageOut& page, const char* inputName, const PlanStore& store,
              const PageHeading& heading) {
  std::string& out = page.text;
  const std::size_t count = store.records.size();
  const std::string name = HtmlEscaped(inputName);
  PageStart(out, name, heading);
  AddText(out, "<p>How many items the customer must inspect, for a supplier's report, from <b>");
  out += name;
  AddFormatted(out, "</b>.</p>\n<p class=\"counts\">%zu %s.</p>\n", count,
               count == 1 ? "plan" : "plans");
  MoreNote(out, count, store.more, "plans", nullptr, "the run's report and in its CSV");
  PlanTable(page, store);
  AddText(out, "<h2>Each plan: power against nc</h2>\n");
  if (count > kMaxChartedPlans) {
    AddFormatted(
        out,
        "<p class=\"charts-note\">With more than %zu plans, only the first %zu have a chart "
        "of their own here; every plan on this page is in the table.</p>\n",
        kMaxChartedPlans, kMaxChartedPlans);
  }
  for (std::size_t i = 0; i < count && i < kMaxChartedPlans; ++i) {
    PlanChart(out, i + 1, PlanAt(store, i));
    SpillPage(page);
  }
  AddText(out, "</body>\n</html>\n");
}

}  // namespace

std::string PageHtml(const char* inputName, const std::vector<PageTest>& tests,
                     const PageHeading& heading) {
  TestStore store;
  for (const PageTest& test : tests) KeepTest(store, test, test.label.c_str());
  PageOut page = {std::string(), false};
  TestPage(page, inputName, store, heading);
  return page.text;
}

std::string PlanPageHtml(const char* inputName, const std::vector<PagePlan>& plans,
                         const PageHeading& heading) {
  PlanStore store;
  for (const PagePlan& plan : plans)
    KeepPlan(store, plan.settings, plan.result, plan.label.c_str());
  PageOut page = {std::string(), false};
  PlanPage(page, inputName, store, heading);
  return page.text;
}

namespace {

std::string gInputName;
PageHeading gHeading;
TestStore gTests;
PlanStore gPlans;

}  // namespace

void StartPage(const char* inputName) {
  gInputName = inputName != nullptr ? inputName : "";
  gTests = TestStore();
  gPlans = PlanStore();
}

void SetPageHeading(const PageHeading& heading) { gHeading = heading; }

const PageHeading& RunPageHeading() { return gHeading; }

void AddPagePlan(const PlanSettings& settings, const PlanResult& result, const char* label) {
  if (!PageOpen()) return;
  KeepPlan(gPlans, settings, result, label);
}

void AddPageTest(const ParameterSettings& settings, const TestResult& result, const char* label) {
  if (!PageOpen()) return;
  KeepTest(gTests, PageTestOf(settings, result, ""), label != nullptr ? label : "");
}

void WritePage() {
  if (!PageOpen()) return;
  PageOut page = {std::string(), true};
  if (gPlans.records.empty()) {
    TestPage(page, gInputName.c_str(), gTests, gHeading);
  } else {
    PlanPage(page, gInputName.c_str(), gPlans, gHeading);
  }
  PageBytes(page.text.data(), page.text.size());
  ClosePage();
  gTests = TestStore();
  gPlans = PlanStore();
}
