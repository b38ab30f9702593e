// The plan's two tails against mpmath's plain sums at 60 digits
// (tests/tails_reference.inc, made by tools/make-tails-table): counts up to
// 2000000000, rates from 1e-12 to the largest double below 1, counts from
// 1 to n, tails from near 1 down to 1e-300; and a plan whose answers sit
// where the reference's power crosses its target.
#include <gtest/gtest.h>

#include <cmath>

#include "planning/plan.h"
#include "planning/tails.h"

namespace {

struct BinomialTailReference {
  long long n;
  long long d;
  double r;
  double tail;
};

struct GammaTailReference {
  double a;
  double x;
  double q;
};

#include "tests/tails_reference.inc"

// The accuracy tails.h promises.
const double kRelative = 1e-12;

double RelativeError(double actual, double expected) {
  return std::fabs(actual - expected) / expected;
}

TEST(BinomialTail, IsTheReferenceWithinItsAccuracy) {
  for (const BinomialTailReference& t : kBinomialTailReferences) {
    EXPECT_LE(RelativeError(BINOMTAIL(t.n, t.d, t.r), t.tail), kRelative)
        << "n = " << t.n << ", d = " << t.d << ", r = " << t.r;
  }
}

TEST(GammaTail, IsTheReferenceWithinItsAccuracy) {
  for (const GammaTailReference& t : kGammaTailReferences) {
    EXPECT_LE(RelativeError(GAMMAQ(t.a, t.x), t.q), kRelative) << "a = " << t.a << ", x = " << t.x;
  }
}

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
      EXPECT_LE(RelativeError(answer.powerFirst, at), kRelative);
    }
  }
}

}  // namespace
