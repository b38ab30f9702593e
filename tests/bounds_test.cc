// The rate ratio and its lower confidence bounds: the bounds against values
// worked out at high precision, the ratio's infinite and undefined cases, and
// the bound's agreement with its test's level on random tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "biastest/bounds.h"
#include "biastest/report.h"
#include "numeric/numeric.h"
#include "tests/draws.h"

namespace {

void NoMessages(const char*) {}

// The numerical routines' messages (BETAI's, for the levels of the large
// counts) are not what these tests look at.
class Bounds : public ::testing::Test {
 protected:
  void SetUp() override { SetNumericMessageSink(NoMessages); }
  void TearDown() override { SetNumericMessageSink(nullptr); }
};

TestResult BoundsOf(std::int32_t ns, std::int32_t nc, std::int32_t ds, std::int32_t dc) {
  TestResult result;
  std::memset(&result, 0, sizeof result);
  ComputeRateBounds({ns, nc, ds, dc}, result);
  return result;
}

struct Reference {
  std::int32_t ns, nc, ds, dc;
  double exact[kBoundColumns];  // 90, 95, 99 %
  double h109[kBoundColumns];
};

const Reference kReferences[] = {
#include "bounds_reference.inc"
};

// Every bound within a relative 1e-6 of the reference; the EXACT bound of a
// dc = 0 test is 0 itself.
TEST_F(Bounds, MatchHighPrecisionReferences) {
  for (const Reference& ref : kReferences) {
    SCOPED_TRACE(::testing::Message() << ref.ns << "/" << ref.nc << "/" << ref.ds << "/" << ref.dc);
    const TestResult r = BoundsOf(ref.ns, ref.nc, ref.ds, ref.dc);
    for (int i = 0; i < kBoundColumns; ++i) {
      if (ref.dc == 0) {
        EXPECT_EQ(0, r.exactBounds[i]) << "column " << i;
      } else {
        EXPECT_LE(std::fabs(r.exactBounds[i] - ref.exact[i]), 1e-6 * ref.exact[i])
            << "EXACT column " << i << ": " << r.exactBounds[i] << " against " << ref.exact[i];
      }
      EXPECT_LE(std::fabs(r.h109Bounds[i] - ref.h109[i]), 1e-6 * ref.h109[i])
          << "H109 column " << i << ": " << r.h109Bounds[i] << " against " << ref.h109[i];
    }
  }
}

// The figures R's poisson.test(c(3, 2), c(100, 1000), alternative =
// "greater") prints: rate ratio 15, 95 % lower bound 2.33434.
TEST_F(Bounds, WorkedExampleAsRPrintsIt) {
  const TestResult r = BoundsOf(1000, 100, 2, 3);
  EXPECT_DOUBLE_EQ(15, r.rateRatio);
  EXPECT_NEAR(2.33434, r.exactBounds[1], 5e-6);
}

TEST_F(Bounds, RateRatio) {
  struct Case {
    std::int32_t ns, nc, ds, dc;
    double ratio;  // NaN: undefined
  };
  // clang-format off
  const Case kCases[] = {
      {1000, 100, 2, 3, 15},          {4, 5, 2, 1, 0.4},
      {50, 5, 3, 0, 0},               {50, 5, 0, 1, INFINITY},
      {2000000000, 1, 0, 1, INFINITY}, {50, 5, 0, 0, std::nan("")},
      {2000000000, 1, 1, 1, 2e9},     {1, 2000000000, 1, 2000000000, 1},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.ns << "/" << c.nc << "/" << c.ds << "/" << c.dc);
    const double got = BoundsOf(c.ns, c.nc, c.ds, c.dc).rateRatio;
    if (std::isnan(c.ratio)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_DOUBLE_EQ(c.ratio, got);
    }
  }
}

// Where a bound and its level disagree: how far the bound is from 1.
struct Disagreement {
  int found = 0;
  double farthest = 0;
};

// For each confidence 1 - alpha and each test: the bound is above 1 exactly
// when the level is below alpha, unless the bound lies within kNearOne of 1.
// There the two figures come from two computations, the level from BETAI at
// p and the bound from the quantile at which BETAI reaches alpha, searched
// until a step moves it by at most 1e-9 of min(x, 1 - x); which side each
// lands on is a matter of their last digits.
const double kNearOne = 1e-9;

void CheckAgreement(std::int32_t ns, std::int32_t nc, std::int32_t ds, std::int32_t dc,
                    Disagreement* disagreement) {
  const TestResult r = BoundsOf(ns, nc, ds, dc);
  const double p = 1 / (static_cast<double>(ns) / nc + 1);
  const double exactLevel = dc > 0 ? BETAI(dc, ds + 1.0, p) : 1;
  const double h109Level = BETAI(dc + 0.5, ds + 0.5, p);
  for (int i = 0; i < kBoundColumns; ++i) {
    const double alpha = BoundLevels[i];
    const double bounds[] = {r.exactBounds[i], r.h109Bounds[i]};
    const double levels[] = {exactLevel, h109Level};
    for (int test = 0; test < 2; ++test) {
      if ((bounds[test] > 1) == (levels[test] < alpha)) continue;
      ++disagreement->found;
      const double off = std::fabs(bounds[test] - 1);
      if (off > disagreement->farthest) disagreement->farthest = off;
      EXPECT_LT(off, kNearOne) << (test == 0 ? "EXACT" : "H109") << " at alpha " << alpha << ", "
                               << ns << "/" << nc << "/" << ds << "/" << dc << ": bound "
                               << bounds[test] << ", level " << levels[test];
    }
  }
}

// Counts drawn over every order of magnitude: the level is seldom near
// alpha, and the bound must agree with it every time.
TEST_F(Bounds, AboveOneExactlyWhenTheLevelIsBelowAlpha) {
  Draws draws = {20240516};
  Disagreement disagreement;
  for (int i = 0; i < 3000; ++i) {
    const std::int32_t ds = draws.Count(1e6), dc = draws.Count(1e6);
    const std::int32_t ns = ds + 1 + draws.Count(1e7), nc = dc + 1 + draws.Count(1e7);
    CheckAgreement(ns, nc, ds, dc, &disagreement);
  }
  EXPECT_EQ(0, disagreement.found);
}

// Tests placed next to the boundary: ns/nc within a relative 1e-4 down to
// 1e-12 of the converged threshold, on either side, with nc large enough to
// reach that closeness (the nearest come out as close as the doubles allow).
// Disagreements are allowed only within kNearOne of 1.
TEST_F(Bounds, AgreeNextToTheBoundaryButForTheLastDigits) {
  Draws draws = {7731};
  Disagreement disagreement;
  int placed = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::int32_t ds = draws.Count(1e5), dc = 1 + draws.Count(1e5);
    const double alpha = BoundLevels[draws.Next() % kBoundColumns];
    const bool h109 = draws.Next() % 2 == 1;
    const double q = h109 ? BETAINV(alpha, dc + 0.5, ds + 0.5) : BETAINV(alpha, dc, ds + 1.0);
    const double threshold = (1 - q) / q;
    const double offset = (draws.Next() % 2 ? 1 : -1) * std::pow(10, -4 - 8 * draws.Unit());
    const double target = threshold * (1 + offset);
    // The largest nc with ns = target nc within the counts' range.
    const double ncMax = std::fmin(2e9, 2e9 / target);
    if (ncMax < 1e6 || ncMax < dc) continue;
    const std::int32_t nc = static_cast<std::int32_t>(ncMax * (0.5 + 0.5 * draws.Unit()));
    const std::int32_t ns = static_cast<std::int32_t>(std::nearbyint(target * nc));
    if (nc < dc || ns < ds || ns < 1) continue;
    ++placed;
    CheckAgreement(ns, nc, ds, dc, &disagreement);
  }
  EXPECT_GT(placed, 2000);
  EXPECT_LT(disagreement.farthest, kNearOne);
}

}  // namespace
