// The converged beta quantile BETAINV: its thresholds against quantiles worked
// out at high precision, round trips through BETAI, its silence where BETAI
// speaks, its guards; and BETAILQUIET giving BETAIL's bits without a word.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/numeric.h"

namespace {

std::vector<std::string> gMessages;

void CollectMessage(const char* text) { gMessages.emplace_back(text); }

const char kNoConvergence[] = "a or b too big, or ITMAX too small in BETACF.";

// Every test sees the routines' console messages in gMessages.
class BetaInverse : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    SetNumericMessageSink(CollectMessage);
  }
  void TearDown() override { SetNumericMessageSink(nullptr); }
};

struct Reference {
  double a, b, level;
  double q;  // I_q(a, b) = level
  double threshold;  // (1 - q)/q
};

const Reference kReferences[] = {
#include "betainv_reference.inc"
};

double Threshold(double q) { return (1 - q) / q; }

// The threshold must lie within a relative 1e-6 of the reference. Where
// 1 - q is below 1e-9 no double q carries the threshold that well; there a
// few units in the last place of q are allowed, 2 DBL_EPSILON (1 + r) in r.
TEST_F(BetaInverse, ThresholdsMatchHighPrecisionReferences) {
  int belowDoubleSpacing = 0;
  for (const Reference& ref : kReferences) {
    double got = Threshold(BETAINV(ref.level, ref.a, ref.b));
    double allowed = 1e-6 * ref.threshold;
    if (ref.q > 1 - 1e-9) {
      allowed += 2 * DBL_EPSILON * (1 + ref.threshold);
      ++belowDoubleSpacing;
    }
    EXPECT_LE(std::fabs(got - ref.threshold), allowed)
        << "level " << ref.level << ", a = " << ref.a << ", b = " << ref.b << ": " << got
        << " against " << ref.threshold;
  }
  // Only a few rows at the outer levels are that close to 1.
  EXPECT_LT(belowDoubleSpacing, 15);
  // The table reaches shapes where BETACF runs past ITMAX; not a word.
  EXPECT_TRUE(gMessages.empty());
}

// The x found is where BETAI crosses the level: BETAI is at most the level
// at the threshold 1e-6 above and at least the level at the one 1e-6 below
// (or at the next double, where that is further). A higher level never gives
// a lower x. A quantile closer to 1 than any double below 1 comes back as 1,
// one below the least positive double (levels of 1e-300 for a = 0.5) as 0.
TEST_F(BetaInverse, RoundTripsThroughBetai) {
  const double shapes[] = {0.5, 0.75,  1,      1.5,     2,        3.5,     10.5,
                           33,  100.5, 1000.5, 12345.5, 100000.5, 2000000, 10000000.5};
  const double levels[] = {1e-300, 1e-100, 1e-6, 0.001, 0.01, 0.05,     0.10,     0.25,
                           0.50,   0.75,   0.90, 0.95,  0.99, 1 - 1e-6, 1 - 1e-12};
  for (double a : shapes) {
    for (double b : shapes) {
      double previous = 0;
      for (double level : levels) {
        double x = BETAINV(level, a, b);
        ASSERT_TRUE(x >= 0 && x <= 1 && x >= previous)
            << "level " << level << ", a = " << a << ", b = " << b << ": x = " << x << " after "
            << previous;
        previous = x;
        // The points whose thresholds are (1 -+ 1e-6) (1 - x)/x, written
        // so that they do not overflow for x near the least double.
        double below = std::fmin(x / (1 + 1e-6 * (1 - x)), std::nextafter(x, 0));
        double above = std::fmax(x / (1 - 1e-6 * (1 - x)), std::nextafter(x, 1));
        EXPECT_LE(BETAI(a, b, below), level) << "level " << level << ", a = " << a << ", b = " << b;
        EXPECT_GE(BETAI(a, b, above), level) << "level " << level << ", a = " << a << ", b = " << b;
      }
    }
  }
}

// BETAI at these points runs its fraction past ITMAX and says so; the search
// through the same points must stay silent.
TEST_F(BetaInverse, SilentWhereBetaiSpeaks) {
  struct Case {
    double level, a, b;
  };
  const Case kCases[] = {{0.5, 100000.5, 100000.5},
                         {0.5, 10000000.5, 10000000.5},
                         {0.25, 1000000.5, 10000000.5}};
  for (const Case& c : kCases) {
    gMessages.clear();
    double x = BETAINV(c.level, c.a, c.b);
    EXPECT_TRUE(gMessages.empty()) << "a = " << c.a << ", b = " << c.b;
    BETAI(c.a, c.b, x);
    EXPECT_EQ(std::vector<std::string>{kNoConvergence}, gMessages)
        << "a = " << c.a << ", b = " << c.b;
  }
}

// The program carries its printed search's answer on to convergence: from
// that answer and its evaluation, said or not, the bits of BETAINV, also
// where the printed search's fraction runs past ITMAX and says so.
TEST_F(BetaInverse, FromThePrintedSearchIsBetainvBitForBit) {
  const double shapes[] = {0.5, 1, 1.5, 4, 30.5, 1000, 100000.5, 2000000};
  int spoken = 0;
  for (double a : shapes) {
    for (double b : shapes) {
      const BetaLogs logs = BETALOGS(a, b);
      for (double level : {0.01, 0.05, 0.10, 0.25, 0.50, 0.96}) {
        const double alone = BETAINV(level, a, b);
        gMessages.clear();
        const BetaPoint answer = BETAQPOINT(level, a, b, logs, true);
        spoken += !gMessages.empty();
        const double carried = BETAINVFROM(level, a, b, logs, answer);
        EXPECT_TRUE(carried == alone) << "level " << level << ", a = " << a << ", b = " << b << ": "
                                      << carried << " != " << alone;
      }
    }
  }
  EXPECT_GT(spoken, 0);
}

TEST_F(BetaInverse, LevelsOutsideTheOpenIntervalAndBadShapes) {
  struct Case {
    double level, a, b;
    double expected;  // NaN: the result must be NaN
  };
  const double nan = std::nan("");
  const Case kCases[] = {
      {0, 2, 3, 0},      {-0.5, 2, 3, 0},         {-INFINITY, 0.5, 0.5, 0}, {1, 2, 3, 1},
      {1.5, 2, 3, 1},    {INFINITY, 0.5, 0.5, 1}, {nan, 2, 3, nan},         {0.5, 0, 3, nan},
      {0.5, 2, -1, nan}, {0.5, nan, 3, nan},      {0.5, 2, nan, nan},
  };
  for (const Case& c : kCases) {
    double got = BETAINV(c.level, c.a, c.b);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << "level " << c.level << ", a = " << c.a << ", b = " << c.b;
    } else {
      EXPECT_EQ(c.expected, got) << "level " << c.level << ", a = " << c.a << ", b = " << c.b;
    }
  }
  EXPECT_TRUE(gMessages.empty());
}

// The quiet evaluation is BETAIL to the bit, with no message, also where
// BETAIL writes one: a fraction past ITMAX, an x outside [0, 1].
TEST_F(BetaInverse, BetailquietIsBetailBitForBitWithoutMessages) {
  const double shapes[] = {0.5, 1, 2.5, 10.5, 1000.5, 100000.5, 10000000.5};
  const double xs[] = {-1e-9, 0, 1e-300, 1e-9, 1.0 / 11, 0.25, 0.5, 0.75, 0.9, 0.999, 1, 1 + 1e-9};
  int spoken = 0;
  for (double a : shapes) {
    for (double b : shapes) {
      BetaLogs logs = BETALOGS(a, b);
      for (double x : xs) {
        gMessages.clear();
        double loud = BETAIL(a, b, x, logs);
        spoken += !gMessages.empty();
        gMessages.clear();
        double quiet = BETAILQUIET(a, b, x, logs);
        EXPECT_TRUE(quiet == loud)
            << "a = " << a << ", b = " << b << ", x = " << x << ": " << quiet << " != " << loud;
        EXPECT_TRUE(gMessages.empty()) << "a = " << a << ", b = " << b << ", x = " << x;
      }
    }
  }
  EXPECT_GT(spoken, 2 * 49);  // both bad x for every pair, and some fractions
}

}  // namespace
