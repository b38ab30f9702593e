// Building a page computes for long between its writes (a chart's curves, a
// plan's saw): the build looks in all along, so that a break or an end
// signal that comes meanwhile is taken up at once.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/history.h"
#include "html/page.h"
#include "platform/platform.h"
#include "tests/break_count.h"
#include "text/textio.h"

namespace {

PageTest ATest(int i) {
  PageTest test = {};
  test.settings = {1000 + i, 5 + i % 50, i % 7, 1 + i % 5};
  test.ratio = static_cast<double>(test.settings.ns) / test.settings.nc;
  test.exactLevel = 0.2;
  test.h109Level = 0.2;
  for (int c = 0; c < kThresholdColumns; ++c) {
    test.exactRow[c] = test.convergedExactRow[c] = 10.0 + c;
    test.h109Row[c] = test.convergedH109Row[c] = 12.0 + c;
  }
  test.rateRatio = 1;
  test.exactBound95 = 0.5;
  return test;
}

TEST(PagePoll, EachChartAndEachStretchOfASawLooksIn) {
  std::vector<PageTest> tests;
  for (int i = 0; i < 50; ++i) tests.push_back(ATest(i));
  // Many times a chart: at its axes, curves and marks.
  EXPECT_GT(BreaksWhile([&] { PageHtml("t.inp", tests); }), 50 * 10);

  // A plan whose saw has thousands of jumps: looked in all along it, not
  // once a chart.
  PagePlan plan;
  plan.settings = {1000, 500, true, 1.01, 0.0, 0.8, 20000};
  ComputePlan(plan.settings, &plan.result);
  EXPECT_GT(BreaksWhile([&] { PlanPageHtml("plans.csv", {plan}); }), 1000);

  // A history of three lots of 600,000 defects each: the chart's pooled line
  // convolves laws of thousands of values, tenths of a second each, and
  // looks in all along each of them, not once a lot, beyond what the same
  // page of lots of six defects looks in.
  const char* const labels[] = {"", "", ""};
  const long lines[] = {2, 3, 4};
  long breaks[2] = {0, 0};
  for (const long long dc : {6LL, 600000LL}) {
    const std::vector<HistoryLot> lots(3, HistoryLot{2000000, 2000000, 0, dc});
    PageSupplier supplier = {"Acme", lots.data(), lots.size(), labels, lines, HistoryResult()};
    supplier.result.lots = supplier.result.lotsUsed = 3;
    supplier.result.dcTotal = supplier.result.tTotal = 3 * dc;
    breaks[dc > 6] = BreaksWhile([&] { HistoryPageHtml("lots.csv", {supplier}); });
  }
  EXPECT_GT(breaks[1], breaks[0] + 50) << breaks[0];
}

}  // namespace
