// The sample-size plans against R's brute force (tests/plan_reference.inc,
// made by tools/make-plan-table: pbeta, pbinom and pgamma at every nc), and
// a plan whose answers sit where mpmath's power (tests/tails_reference.inc)
// crosses its target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "planning/output.h"
#include "planning/plan.h"
#include "tests/plan_reference.h"
#include "tests/tails_reference.h"

namespace {

// The program's levels come from BETAI, whose continued fraction stops at a
// relative change of 3e-7 and whose log-gammas are within 3e-10, so that
// where the exact level lies very close to a bound its d* could differ from
// the exact one. The reference rows carry that closeness (margin); on these
// plans 16 cells lie within 1e-6 of a bound, the closest 3.7e-8 (ns =
// 10000, ds = 5 at nc = 98480), and the program's d* is R's at every one.
const double kRelative = 1e-9;

void ExpectClose(double expected, double actual, const char* what) {
  if (expected == 0) {
    EXPECT_EQ(0, actual) << what;
  } else {
    EXPECT_LE(std::fabs(actual / expected - 1), kRelative)
        << what << ": " << actual << " against " << expected;
  }
}

class PlanAgainstR : public testing::TestWithParam<std::size_t> {};

TEST_P(PlanAgainstR, AnswersAreTheBruteForceOnes) {
  const PlanReference& ref = kPlanReferences[GetParam()];
  const PlanSettings settings = SettingsOf(ref);
  EXPECT_EQ(ref.rate, CustomerRate(settings));
  PlanResult result;
  ComputePlan(settings, &result);
  for (int c = 0; c < kPlanCriteria; ++c) {
    SCOPED_TRACE(PlanCriterionNames[c]);
    const ReferenceAnswer& want = ref.answers[c];
    const PlanAnswer& got = result.answers[c];
    EXPECT_EQ(want.ncFirst, got.ncFirst);
    ExpectClose(want.powerFirst, got.powerFirst, "power_first");
    EXPECT_EQ(want.ncHolds, got.ncHolds);
    EXPECT_EQ(want.ncChecked, got.ncChecked);
    ExpectClose(want.limitLevel, got.limitLevel, "limit_level");
    ExpectClose(want.mostPower, got.mostPower, "most_power");
    EXPECT_EQ(want.ncMost, got.ncMost);
  }
}

TEST_P(PlanAgainstR, SawIsTheBruteForceOne) {
  const std::size_t plan = GetParam();
  const PlanSettings settings = SettingsOf(kPlanReferences[plan]);
  std::vector<const PlanReferenceRow*> rows;
  for (const PlanReferenceRow& row : kPlanReferenceRows) {
    if (row.plan == static_cast<int>(plan)) rows.push_back(&row);
  }
  ASSERT_FALSE(rows.empty());
  const std::int64_t end = rows.back()->nc;
  for (int c = 0; c < kPlanCriteria; ++c) {
    SCOPED_TRACE(PlanCriterionNames[c]);
    std::vector<PlanSegment> segments;
    PlanSegments(settings, c, end, &segments);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(1, segments.front().start);
    std::size_t at = 0;
    for (const PlanReferenceRow* row : rows) {
      while (at + 1 < segments.size() && segments[at + 1].start <= row->nc) ++at;
      const ReferenceCell& want = row->cells[c];
      const std::int64_t d = segments[at].d;
      // The program's own test of that count agrees with the saw.
      if (d > 0) {
        EXPECT_TRUE(MeetsCriterion(c, settings.ns, settings.ds, row->nc, d));
      }
      if (d > 1) {
        EXPECT_FALSE(MeetsCriterion(c, settings.ns, settings.ds, row->nc, d - 1));
      }
      ASSERT_EQ(want.d, d) << "nc = " << row->nc << ", margin " << want.margin;
      if (want.power == 0) {
        EXPECT_EQ(0, PlanPower(row->nc, d, CustomerRate(settings))) << row->nc;
      } else {
        EXPECT_LE(std::fabs(PlanPower(row->nc, d, CustomerRate(settings)) / want.power - 1),
                  kRelative)
            << "nc = " << row->nc;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanAgainstR,
                         testing::Range<std::size_t>(0, sizeof kPlanReferences /
                                                            sizeof kPlanReferences[0]));

// What a search tells its watch: every criterion's walk in turn, nc rising
// within each up to the end it is told, at every segment of the saw; the
// answers the same as without a watch.
struct Looks {
  int stage = -1;
  std::int64_t nc = 0;
  long count = 0;
  bool inOrder = true;
};

void Look(void* context, int stage, std::int64_t nc, std::int64_t end) {
  Looks& looks = *static_cast<Looks*>(context);
  if (stage != looks.stage) {
    looks.inOrder = looks.inOrder && stage == looks.stage + 1;
    looks.stage = stage;
    looks.nc = 0;
  }
  looks.inOrder = looks.inOrder && nc > looks.nc && nc <= end;
  looks.nc = nc;
  ++looks.count;
}

TEST(PlanWatch, IsToldAtEverySegmentAndChangesNothing) {
  const PlanSettings settings = SettingsOf(kPlanReferences[0]);
  PlanResult plain, watched;
  ComputePlan(settings, &plain);
  Looks looks;
  const PlanWatch watch = {Look, &looks};
  ComputePlan(settings, &watched, &watch);
  EXPECT_TRUE(looks.inOrder);
  EXPECT_EQ(kPlanCriteria - 1, looks.stage);
  // At least a look a jump of the saws up to each nc_checked.
  long jumps = 0;
  for (int c = 0; c < kPlanCriteria; ++c) {
    std::vector<PlanSegment> segments;
    PlanSegments(settings, c, plain.answers[c].ncChecked, &segments);
    jumps += static_cast<long>(segments.size());
    const PlanAnswer& a = plain.answers[c];
    const PlanAnswer& b = watched.answers[c];
    EXPECT_EQ(a.ncFirst, b.ncFirst);
    EXPECT_EQ(a.powerFirst, b.powerFirst);
    EXPECT_EQ(a.ncHolds, b.ncHolds);
    EXPECT_EQ(a.ncChecked, b.ncChecked);
    EXPECT_EQ(a.limitLevel, b.limitLevel);
  }
  EXPECT_GE(looks.count, jumps);
}

// The curve's walks tell the watch too, in every form of the curve: every
// nc, the rows at the jumps, and stretches (its records are not open here,
// so nothing is written).
struct CurveLooks {
  long count = 0;
  long otherStages = 0;
  long pastTheEnd = 0;
};

void LookAtCurve(void* context, int stage, std::int64_t nc, std::int64_t end) {
  CurveLooks& looks = *static_cast<CurveLooks*>(context);
  ++looks.count;
  if (stage != kPlanCurveStage) ++looks.otherStages;
  if (nc > end) ++looks.pastTheEnd;
}

TEST(PlanWatch, IsToldByTheCurveInEachOfItsForms) {
  struct Case {
    PlanSettings settings;
    long atLeast;  // looks: a segment of each of the three saws at least
  };
  PlanSettings everyRow = SettingsOf(kPlanReferences[0]);  // up to nc = 8340
  PlanSettings jumps = SettingsOf(kPlanReferences[1]);  // up to 10^6, jump rows
  PlanSettings stretches = jumps;  // a jump at nearly every nc
  stretches.ds = 500;
  stretches.ratio = 1.01;
  stretches.maxNc = 300000;
  for (const PlanSettings& settings : {everyRow, jumps, stretches}) {
    SCOPED_TRACE(settings.maxNc);
    PlanResult result;
    ComputePlan(settings, &result);
    CurveLooks looks;
    const PlanWatch watch = {LookAtCurve, &looks};
    WritePlanCurve(settings, result, &watch);
    EXPECT_GE(looks.count, 3);
    EXPECT_EQ(0, looks.otherStages);
    EXPECT_EQ(0, looks.pastTheEnd);
  }
}

// The accuracy of BINOMTAIL (numeric/binomtail.h) at such powers.
const double kTailRelative = 1e-13;

// The reference tail P(X >= d) at n for the rate r; -1 when the table
// lacks it.
double ReferenceTail(long long n, long long d, double r) {
  for (const BinomialTailReference& t : kBinomialTailReferences) {
    if (t.n == n && t.d == d && t.r == r) return t.tail;
  }
  return -1;
}

// ns = 10^9, ds = 0, rate 1e-8, power 0.95, nc up to 2000000000: each
// answer nc with the d* the criterion takes at nc - 1 and at nc. The
// reference power is below 0.95 at nc - 1 and not at nc, so that within
// that segment of the saw nc is the answer; a tail that rounds 1 - r the
// wrong way finds the warning answer at 299573223.
struct Crossing {
  int criterion;
  bool holds;  // nc_holds, else nc_first
  long long nc;
  long long d;
};

const Crossing kCrossings[] = {
    {kPlanWarning, false, 299573226, 1},
    {kPlanAction, false, 474386450, 2},
    {kPlanExact, false, 775365651, 4},
    {kPlanExact, true, 915351901, 5},
};

TEST(TailsInAPlan, AnswersSitWhereTheReferencePowerCrossesTheTarget) {
  PlanSettings settings;
  settings.ns = 1000000000;
  settings.ds = 0;
  settings.byRatio = false;
  settings.ratio = 0;
  settings.rate = 1e-8;
  settings.power = 0.95;
  settings.maxNc = 2000000000;
  PlanResult result;
  ComputePlan(settings, &result);
  for (const Crossing& c : kCrossings) {
    SCOPED_TRACE(PlanCriterionNames[c.criterion]);
    const double before = ReferenceTail(c.nc - 1, c.d, settings.rate);
    const double at = ReferenceTail(c.nc, c.d, settings.rate);
    ASSERT_GE(before, 0) << "the table lacks nc = " << c.nc - 1;
    ASSERT_GE(at, 0) << "the table lacks nc = " << c.nc;
    ASSERT_LT(before, settings.power);
    ASSERT_GE(at, settings.power);
    for (long long nc = c.nc - 1; nc <= c.nc; ++nc) {
      EXPECT_TRUE(MeetsCriterion(c.criterion, settings.ns, settings.ds, nc, c.d)) << nc;
      if (c.d > 1) {
        EXPECT_FALSE(MeetsCriterion(c.criterion, settings.ns, settings.ds, nc, c.d - 1)) << nc;
      }
    }
    const PlanAnswer& answer = result.answers[c.criterion];
    EXPECT_EQ(c.nc, c.holds ? answer.ncHolds : answer.ncFirst);
    if (!c.holds) {
      EXPECT_LE(std::fabs(answer.powerFirst / at - 1), kTailRelative);
    }
  }
}

}  // namespace
