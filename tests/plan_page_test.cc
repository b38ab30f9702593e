// A plan's chart and page: the saw walked from its jumps and thinned to
// each stretch's extremes, against the saw taken nc by nc; a few thousand
// points a curve whatever max_nc, every dip kept to its depth; the page's
// ratio, line styles and markers, ticks, the note where the curves stop,
// and its caps of 500 charts and 100,000 plans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/page.h"
#include "tests/occurrences.h"
#include "html/saw.h"
#include "tests/plan_reference.h"

namespace {

PagePlan PlanOf(const PlanSettings& settings, const char* label = "") {
  PagePlan plan;
  plan.settings = settings;
  ComputePlan(settings, &plan.result);
  plan.label = label;
  return plan;
}

PlanSettings ByRatio(std::int32_t ns, std::int32_t ds, double ratio, std::int64_t maxNc) {
  PlanSettings settings = {ns, ds, true, ratio, 0.0};
  settings.maxNc = maxNc;
  return settings;
}

// The saw nc by nc, as the README defines it: d*(nc) the smallest count
// from 1 that meets the criterion at nc, none when not even dc = nc does
// (the lowest level nc items give); d* never falls, so the search goes on
// from the one before; power P(Binomial(nc, r) >= d*). Every nc is taken
// into the envelope.
std::vector<SawPoint> SawByEveryNc(const PlanSettings& settings, int criterion, std::int64_t last,
                                   std::int64_t end, std::vector<std::int64_t>* counts = nullptr) {
  SawEnvelope envelope = StartEnvelope(end);
  const double rate = CustomerRate(settings);
  std::int64_t d = 1;
  for (std::int64_t nc = 1; nc <= last; ++nc) {
    std::int64_t count = 0;
    if (MeetsCriterion(criterion, settings.ns, settings.ds, nc, nc)) {
      while (!MeetsCriterion(criterion, settings.ns, settings.ds, nc, d)) ++d;
      count = d;
    }
    if (counts != nullptr) counts->push_back(count);
    TakePoint(envelope, nc, PlanPower(nc, count, rate));
  }
  FinishEnvelope(envelope);
  return envelope.points;
}

// The walk from the jumps thins the saw to the very points that every nc
// gives, on R's plans (each d* at R's rows next to the jumps is R's) and on
// one whose every nc or so is a jump (a customer rate of 0.505).
class SawAgainstEveryNc : public testing::TestWithParam<std::size_t> {};

TEST_P(SawAgainstEveryNc, SamePoints) {
  const std::size_t count = sizeof kPlanReferences / sizeof kPlanReferences[0];
  const std::size_t index = GetParam();
  const PlanSettings settings =
      index < count ? SettingsOf(kPlanReferences[index]) : ByRatio(1000, 500, 1.01, 200000);
  const PagePlan plan = PlanOf(settings);
  std::int64_t end = 10;
  for (int c = 0; c < kPlanCriteria; ++c) {
    const PlanAnswer& a = plan.result.answers[c];
    end = std::max(end, a.ncFirst > 0 ? a.ncChecked : settings.maxNc);
  }
  for (int c = 0; c < kPlanCriteria; ++c) {
    SCOPED_TRACE(PlanCriterionNames[c]);
    const PlanAnswer& a = plan.result.answers[c];
    // Every nc up to 200,000 is walked one by one: the rest of a longer saw
    // is left to the chart's own test of size.
    const std::int64_t last =
        std::min<std::int64_t>(a.ncFirst > 0 ? a.ncChecked : settings.maxNc, 200000);
    std::vector<std::int64_t> counts;
    const std::vector<SawPoint> want = SawByEveryNc(settings, c, last, end, &counts);
    for (const PlanReferenceRow& row : kPlanReferenceRows) {
      if (row.plan != static_cast<int>(index) || row.nc > last) continue;
      ASSERT_EQ(row.cells[c].d, counts[row.nc - 1]) << "nc = " << row.nc;
      EXPECT_EQ(row.cells[c].d, PlanSawCount(settings, c, row.nc)) << "nc = " << row.nc;
    }
    const std::vector<SawPoint> got = SawPoints(settings, c, plan.result.rate, last, end);
    ASSERT_EQ(want.size(), got.size());
    EXPECT_LE(got.size(), 2u * kSawStretches);
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(want[i].nc, got[i].nc) << i;
      ASSERT_EQ(want[i].power, got[i].power) << "nc = " << want[i].nc;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, SawAgainstEveryNc,
    testing::Range<std::size_t>(0, sizeof kPlanReferences / sizeof kPlanReferences[0] + 1));

// A curve with one nc far off its neighbours, wherever in its stretch that
// nc is: the envelope draws it at its own nc and power, at most two points
// a stretch, nc rising.
TEST(SawEnvelope, KeepsADeepNarrowDipOrPeak) {
  const std::int64_t kEnd = 1000000;
  const SawEnvelope axis = StartEnvelope(kEnd);
  const int middle = StretchOf(axis, 500000);
  const std::int64_t first = StretchLast(axis, middle - 1) + 1;
  const std::int64_t last = StretchLast(axis, middle);
  ASSERT_LT(first + 100, last);
  const struct {
    const char* label;
    std::int64_t nc;
    double power;
  } kCases[] = {
      {"a dip at a stretch's first nc", first, 0.01},
      {"a dip at a stretch's last nc", last, 0.01},
      {"a dip inside a stretch", (first + last) / 2, 0.0},
      {"a peak inside a stretch", (first + last) / 2, 1.0},
      {"a dip at nc = 1", 1, 0.0},
      {"a dip at the end", kEnd, 0.02},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    SawEnvelope envelope = StartEnvelope(kEnd);
    for (std::int64_t nc = 1; nc <= kEnd; ++nc) {
      const double smooth = 0.3 + 0.5 * std::log10(static_cast<double>(nc)) / 6;
      TakePoint(envelope, nc, nc == c.nc ? c.power : smooth);
    }
    FinishEnvelope(envelope);
    const std::vector<SawPoint>& points = envelope.points;
    EXPECT_LE(points.size(), 2u * kSawStretches);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const SawPoint& a, const SawPoint& b) { return a.nc < b.nc; }));
    EXPECT_EQ(1u, std::count_if(points.begin(), points.end(), [&c](const SawPoint& p) {
                return p.nc == c.nc && p.power == c.power;
              }));
    // The curve's ends are drawn.
    EXPECT_EQ(1, points.front().nc);
    EXPECT_EQ(kEnd, points.back().nc);
  }
}

// A saw whose every nc is a jump, up and down in turn: each stretch of more
// than one nc is its lowest and its highest power, two points, whatever the
// number of jumps in it.
TEST(SawEnvelope, TwoPointsAStretchAtMost) {
  for (std::int64_t end : {1000, 100000, 2000000}) {
    SawEnvelope envelope = StartEnvelope(end);
    for (std::int64_t nc = 1; nc <= end; ++nc) TakePoint(envelope, nc, nc % 2 == 0 ? 0.9 : 0.1);
    FinishEnvelope(envelope);
    EXPECT_LE(envelope.points.size(), 2u * kSawStretches) << end;
    std::size_t lows = 0;
    for (const SawPoint& p : envelope.points) lows += p.power == 0.1;
    // Every stretch but those of one nc (an even one) draws a low point.
    EXPECT_GE(lows, envelope.points.size() / 2 - 1) << end;
  }
}

// The chart of a plan with a jump at about every second nc up to 10^6 has
// a few thousand points a curve: its page is small, and the saw's lowest
// power is on it.
TEST(PlanPage, AChartHasAFewThousandPointsACurve) {
  const PagePlan plan = PlanOf(ByRatio(1000, 500, 1.01, 1000000));
  const std::string page = PlanPageHtml("the command line", {plan});
  EXPECT_LT(page.size(), 200000u);
  std::size_t at = 0;
  for (int c = 0; c < kPlanCriteria; ++c) {
    at = page.find("data-criterion=\"", at + 1);
    ASSERT_NE(std::string::npos, at);
    const std::size_t from = page.find(" d=\"", at) + 4;
    const std::string d = page.substr(from, page.find('"', from) - from);
    const std::size_t points = Occurrences(d, "L") + 1;
    EXPECT_GT(points, 1000u) << PlanCriterionNames[c];
    EXPECT_LE(points, 3000u) << PlanCriterionNames[c];
    EXPECT_NE(std::string::npos, page.find("data-points=\"" + std::to_string(points) + "\"", at));
  }
}

// The ratio shown in the table and each chart's heading: as given, of a
// rate given, none for a rate with ds = 0; the table's cells kept whole.
TEST(PlanPage, ShowsTheRatio) {
  PlanSettings rate = {1000, 2, false, 0.0, 0.005};
  PlanSettings noSupplierRate = {1000, 0, false, 0.0, 0.004};
  const std::string page = PlanPageHtml("plans.csv", {PlanOf(ByRatio(5000, 10, 3, 1000000)),
                                                      PlanOf(rate), PlanOf(noSupplierRate)});
  EXPECT_NE(std::string::npos, page.find("<th rowspan=\"2\">ratio</th>"));
  EXPECT_NE(std::string::npos, page.find("<td>0.002000</td><td>3</td><td>0.006000</td>"));
  EXPECT_NE(std::string::npos, page.find("<td>0.002000</td><td>2.5</td><td>0.005000</td>"));
  EXPECT_NE(std::string::npos, page.find("<td>0.000</td><td>-</td><td>0.004000</td>"));
  EXPECT_NE(std::string::npos,
            page.find("Plan 1: ns = 5000, ds = 10, customer rate 0.006000 (3 x the supplier's "
                      "0.002000)</h3>"));
  EXPECT_NE(std::string::npos, page.find("customer rate 0.005000 (2.5 x the supplier's 0.002000)"));
  EXPECT_NE(std::string::npos, page.find("customer rate 0.004000 (the supplier's rate is 0)"));
  EXPECT_NE(std::string::npos, page.find("<table class=\"plans\">"));
  EXPECT_NE(std::string::npos, page.find("table.plans td{white-space:nowrap}"));
}

// Each criterion's curve has a line of its own (solid, dashed, dotted) and
// a marker of its own on it, in the legend too; each curve's end is marked.
TEST(PlanPage, TellsTheCriteriaApartByLineAndMarker) {
  const std::string page = PlanPageHtml("p", {PlanOf(ByRatio(1000, 2, 3, 1000000))});
  EXPECT_NE(std::string::npos,
            page.find("svg .power-action{stroke:#D55E00;stroke-width:1.5;fill:none}"));
  EXPECT_NE(std::string::npos,
            page.find("svg .power-warning{stroke:#E69F00;stroke-width:1.5;fill:none;"
                      "stroke-dasharray:7 3}"));
  EXPECT_NE(std::string::npos,
            page.find("svg .power-exact{stroke:#0072B2;stroke-width:1.5;fill:none;"
                      "stroke-dasharray:1.5 2.5}"));
  const struct {
    const char* marker;  // its class and the start of its outline
    const char* shape;  // the rest of its outline
  } kMarkers[] = {
      {"<path class=\"marker-action marker-outline\"", "l4.5,8h-9z\""},
      {"<path class=\"marker-warning marker-outline\"", "l4.5,-8h-9z\""},
      {"<path class=\"marker-exact marker-outline\"", "h7v7h-7z\""},
  };
  for (const auto& m : kMarkers) {
    SCOPED_TRACE(m.marker);
    // Some on the curve, one at its end, one in the legend, each of its
    // criterion's shape.
    EXPECT_GE(Occurrences(page, m.marker), 5u);
    for (std::size_t at = page.find(m.marker); at != std::string::npos;
         at = page.find(m.marker, at + 1)) {
      const std::size_t from = page.find(" d=\"", at) + 4;
      const std::string d = page.substr(from, page.find('"', from) + 1 - from);
      EXPECT_EQ(m.shape, d.substr(d.size() - std::string(m.shape).size())) << d;
    }
  }
  EXPECT_EQ(3u, Occurrences(page, "data-mark=\"end\""));
}

// The nc axis has one form of tick label: whole numbers up to a million,
// their digits grouped, and powers of ten on a longer axis.
TEST(PlanPage, OneTickForm) {
  const std::string kGroup = "\xE2\x80\xAF";
  const struct {
    std::int64_t maxNc;
    std::vector<std::string> ticks;
  } kCases[] = {
      {1000, {"1", "10", "100", "1" + kGroup + "000"}},
      {1000000,
       {"1", "10", "100", "1" + kGroup + "000", "10" + kGroup + "000", "100" + kGroup + "000",
        "1" + kGroup + "000" + kGroup + "000"}},
      {20000000,
       {"10\xE2\x81\xB0", "10\xC2\xB9", "10\xC2\xB2", "10\xC2\xB3", "10\xE2\x81\xB4",
        "10\xE2\x81\xB5", "10\xE2\x81\xB6", "10\xE2\x81\xB7"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.maxNc);
    // A target never reached (the limit level 0.56), so that the axis runs
    // to max_nc, and a saw of few jumps (a customer rate of 1e-6).
    const std::string page = PlanPageHtml("p", {PlanOf(ByRatio(1000000, 1, 1.01, c.maxNc))});
    std::vector<std::string> ticks;
    const std::string key = "y=\"266.0\">";
    for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
      const std::size_t from = at + key.size();
      ticks.push_back(page.substr(from, page.find('<', from) - from));
    }
    EXPECT_EQ(c.ticks, ticks);
  }
}

// Under each chart, where each curve stops and why, as R's brute force has
// the plans (4 times the first nc, max_nc reached first, the target not
// reached); each curve's end marked there.
TEST(PlanPage, NotesWhereTheCurvesStop) {
  const struct {
    std::size_t plan;  // in kPlanReferences
    const char* note;
  } kCases[] = {
      {0,
       "The curves stop where each criterion was checked: action at nc = 6048 (checked to 4 "
       "times its first nc at the target), warning at nc = 3672 (checked to 4 times its first nc "
       "at the target) and exact at nc = 8340 (checked to 4 times its first nc at the "
       "target).</p>"},
      {1,
       "action at nc = 95736 (checked to 4 times its first nc at the target), warning at nc = "
       "12076 (checked to 4 times its first nc at the target) and exact at nc = 1000000 (max_nc: "
       "the target not reached).</p>"},
      {2,
       "action at nc = 1000 (max_nc: the target not reached), warning at nc = 1000 (checked to "
       "max_nc) and exact at nc = 1000 (max_nc: the target not reached).</p>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plan);
    const PagePlan plan = PlanOf(SettingsOf(kPlanReferences[c.plan]));
    const std::string page = PlanPageHtml("p", {plan});
    EXPECT_NE(std::string::npos, page.find(c.note));
    const double end = std::strtod(page.c_str() + page.find("data-nc-end=\"") + 13, nullptr);
    for (int k = 0; k < kPlanCriteria; ++k) {
      const ReferenceAnswer& a = kPlanReferences[c.plan].answers[k];
      const double last = static_cast<double>(a.ncFirst > 0 ? a.ncChecked : plan.settings.maxNc);
      const std::string title = std::string("<title>") + PlanCriterionNames[k] +
                                " at nc = " + std::to_string(static_cast<long long>(last)) + " (";
      const std::size_t at = page.find(title);
      ASSERT_NE(std::string::npos, at) << title;
      const std::size_t d = page.rfind(" d=\"M", at) + 5;
      const double x = std::strtod(page.c_str() + d, nullptr);
      // A marker's outline starts at its centre's x but for the square.
      const double centre = x + (k == kPlanExact ? 3.5 : 0);
      EXPECT_NEAR(80 + 620 * std::log10(last) / std::log10(end), centre, 0.05);
    }
  }
}

// At most 500 plans have a chart, the first 500, and the page says so; every
// plan is in the table, linked to its chart where it has one.
TEST(PlanPage, ChartsAtMost500Plans) {
  const struct {
    std::size_t plans;
    std::size_t charts;
  } kCases[] = {{1, 1}, {500, 500}, {501, 500}, {1200, 500}};
  const PagePlan plan = PlanOf(ByRatio(5000, 10, 3, 30));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plans);
    const std::string page = PlanPageHtml("plans.csv", std::vector<PagePlan>(c.plans, plan));
    EXPECT_EQ(c.charts,
              Occurrences(page, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plan\""));
    EXPECT_EQ(c.plans, Occurrences(page, "<tr><td>"));
    EXPECT_EQ(c.charts, Occurrences(page, "<tr><td><a href=\"#plan-"));
    EXPECT_EQ(c.plans > 500,
              page.find("<p class=\"charts-note\">With more than 500 plans, only the first 500 "
                        "have a chart of their own here; every plan on this page is in the "
                        "table.</p>") != std::string::npos);
    EXPECT_EQ(std::string::npos, page.find("class=\"more-note\""));
  }
}

// A page holds the first 100,000 plans, and says how many more the run had.
TEST(PlanPage, HoldsAtMost100000Plans) {
  const PagePlan plan = PlanOf(ByRatio(5000, 10, 3, 30));
  const struct {
    std::size_t plans;
    const char* note;  // "" for none
  } kCases[] = {
      {100000, ""},
      {100001,
       "<p class=\"more-note\">This page holds the first 100000 of the run's 100001 plans. The "
       "other one is reported in the run's report and in its CSV, when one is written; the "
       "counts, the table and the charts here are those of the first 100000.</p>"},
      {100007,
       "<p class=\"more-note\">This page holds the first 100000 of the run's 100007 plans. The "
       "other 7 are reported in the run's report and in its CSV, when one is written;"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.plans);
    const std::string page = PlanPageHtml("plans.csv", std::vector<PagePlan>(c.plans, plan));
    EXPECT_EQ(100000u, Occurrences(page, "<tr><td>"));
    EXPECT_NE(std::string::npos, page.find("<p class=\"counts\">100000 plans.</p>"));
    EXPECT_EQ(*c.note != '\0', page.find("class=\"more-note\"") != std::string::npos);
    if (*c.note != '\0') {
      EXPECT_NE(std::string::npos, page.find(c.note));
    }
  }
}

}  // namespace
