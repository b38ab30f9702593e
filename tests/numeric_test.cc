// The numerical routines: the reference values they must print, their guards
// and messages, closed forms of the incomplete beta, and the fast path of the
// quantile search giving the very bits of the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/numeric.h"

namespace {

std::vector<std::string> gMessages;

void CollectMessage(const char* text) { gMessages.emplace_back(text); }

const char kBadX[] = "Bad x in routine BETAI";
const char kNoConvergence[] = "a or b too big, or ITMAX too small in BETACF.";

// Every test sees the routines' console messages in gMessages.
class Numeric : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    SetNumericMessageSink(CollectMessage);
  }
  void TearDown() override { SetNumericMessageSink(nullptr); }
};

// value printed with as many decimals as the reference text has.
std::string Rounded(double value, const char* reference) {
  const char* dot = std::strchr(reference, '.');
  int places = dot == nullptr ? 0 : static_cast<int>(std::strlen(dot + 1));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

struct WorkedValue {
  const char* what;
  double (*compute)();
  const char* printed;  // the reference value, to the places it is given to
};

const WorkedValue kWorkedValues[] = {
    {"LOGGAM(0.5)", [] { return LOGGAM(0.5); }, "0.5723649429"},
    {"LOGGAM(10)", [] { return LOGGAM(10); }, "12.80182748"},
    {"NORMQ(0.05)", [] { return NORMQ(0.05); }, "-1.645211"},
    {"NORMQ(0.95)", [] { return NORMQ(0.95); }, "1.645211"},
    {"NORMQ(0.01)", [] { return NORMQ(0.01); }, "-2.326785"},
    {"NORMQ(0.25)", [] { return NORMQ(0.25); }, "-0.674189"},
    {"NORMQ(0.975)", [] { return NORMQ(0.975); }, "1.960395"},
    {"BETAI(1.5, 0.5, 1/11)", [] { return BETAI(1.5, 0.5, 1.0 / 11); }, "0.011967"},
    {"BETAI(1, 1, 1/11)", [] { return BETAI(1, 1, 1.0 / 11); }, "0.0909091"},
    {"BETAI(2, 3, 0.4)", [] { return BETAI(2, 3, 0.4); }, "0.52480000"},
    {"BETACF(2, 3, 0.4)", [] { return BETACF(2, 3, 0.4); }, "2.530864"},
    {"BETAI(0.5, 0.5, 0.25)", [] { return BETAI(0.5, 0.5, 0.25); }, "0.33333333"},
    {"BETAI(0.5, 0.5, 0.5)", [] { return BETAI(0.5, 0.5, 0.5); }, "0.50000000"},
    {"BETACF(0.5, 0.5, 0.5)", [] { return BETACF(0.5, 0.5, 0.5); }, "1.5707963"},
    {"BETACF(10.5, 100.5, 1/11)", [] { return BETACF(10.5, 100.5, 1.0 / 11); }, "4.182795"},
    {"BETAI(10.5, 100.5, 1/11)", [] { return BETAI(10.5, 100.5, 1.0 / 11); }, "0.481736"},
    {"BETAI(1000.5, 1000.5, 0.5)", [] { return BETAI(1000.5, 1000.5, 0.5); }, "0.500000"},
    {"BETAQ(0.05, 1.5, 0.5)", [] { return BETAQ(0.05, 1.5, 0.5); }, "0.228520"},
    {"BETAQ(0.01, 1.5, 0.5)", [] { return BETAQ(0.01, 1.5, 0.5); }, "0.080827"},
    {"BETAQ(0.05, 0.5, 0.5)", [] { return BETAQ(0.05, 0.5, 0.5); }, "0.006156"},
    {"BETAQ(0.1, 0.5, 0.5)", [] { return BETAQ(0.1, 0.5, 0.5); }, "0.024472"},
    {"BETAQ(0.01, 0.5, 0.5)", [] { return BETAQ(0.01, 0.5, 0.5); }, "0.00025120"},
    // The search stops short of the level: twelve steps are all it takes.
    {"BETAI at BETAQ(0.01, 0.5, 0.5)", [] { return BETAI(0.5, 0.5, BETAQ(0.01, 0.5, 0.5)); },
     "0.010090"},
    {"BETAQ(0.5, 0.5, 0.5)", [] { return BETAQ(0.5, 0.5, 0.5); }, "0.5000000000"},
    {"BETAQ(0.96, 3, 1)", [] { return BETAQ(0.96, 3, 1); }, "0.986485"},
};

TEST_F(Numeric, WorkedValuesToTheirStatedPlaces) {
  for (const WorkedValue& w : kWorkedValues) {
    EXPECT_EQ(w.printed, Rounded(w.compute(), w.printed)) << w.what;
  }
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(Numeric, LoggamOfOneAndTwoIsNearZero) {
  EXPECT_NEAR(LOGGAM(1), 0, 1e-10);
  EXPECT_NEAR(LOGGAM(2), 0, 1e-10);
  // Not exactly 0: the scale factor is the published 2.50662827465, not
  // sqrt(2 pi), which would move both by about -7.6e-12.
  EXPECT_NEAR(LOGGAM(1), -3.4e-11, 0.05e-11);
  EXPECT_NEAR(LOGGAM(2), -7.8e-11, 0.05e-11);
}

TEST_F(Numeric, NormqIsExactlyZeroAtTheCentreAndOutsideTheOpenInterval) {
  for (double p : {0.5, 0.0, 1.0, -0.1, 1.5, -0.0}) {
    EXPECT_EQ(0.0, NORMQ(p)) << "p = " << p;
  }
}

// The upper half is the lower one mirrored: NORMQ(p) for p > 0.5 works on
// 1 - p, so it is exactly the negative of NORMQ(1 - p).
TEST_F(Numeric, NormqIsMirroredAboutTheCentre) {
  for (double p : {1 - 1e-9, 0.999, 0.99, 0.95, 0.9, 0.75, 0.64, 0.51, 0.5001}) {
    EXPECT_EQ(NORMQ(p), -NORMQ(1 - p)) << "p = " << p;
    EXPECT_GT(NORMQ(p), 0) << "p = " << p;
  }
}

const double kShapes[] = {0.5, 1, 1.5, 2, 2.5, 3, 10.5, 100.5, 1000.5};

TEST_F(Numeric, BetaiAtTheEndsIsZeroAndOneWithoutMessage) {
  for (double a : kShapes) {
    for (double b : kShapes) {
      EXPECT_EQ(0.0, BETAI(a, b, 0)) << a << ", " << b;
      EXPECT_EQ(1.0, BETAI(a, b, 1)) << a << ", " << b;
    }
  }
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(Numeric, BetaiAnswersBadXWithItsMessageAndZeroEveryTime) {
  for (double x : {-1e-9, 1.0000001, -1.0, 2.0}) {
    gMessages.clear();
    EXPECT_EQ(0.0, BETAI(3, 2, x)) << "x = " << x;
    EXPECT_EQ(std::vector<std::string>{kBadX}, gMessages) << "x = " << x;
  }
  gMessages.clear();
  BETAI(3, 2, -0.5);
  BETAI(3, 2, 1.5);
  EXPECT_EQ(2u, gMessages.size());
}

TEST_F(Numeric, NonConvergenceIsReportedOncePerCall) {
  double level = BETAI(100000.5, 100000.5, 0.5);
  EXPECT_EQ(std::vector<std::string>{kNoConvergence}, gMessages);
  // The value carried on past the budget is still a level near the centre.
  EXPECT_NEAR(level, 0.5, 1e-6);

  gMessages.clear();
  BETAI(1000.5, 1000.5, 0.5);
  BETAI(10.5, 100.5, 1.0 / 11);
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(Numeric, BetaqOfTheUniformIsTheLevelItself) {
  for (double alpha : {0.01, 0.05, 0.1, 0.25, 0.5, 0.96, 1e-7}) {
    EXPECT_EQ(alpha, BETAQ(alpha, 1, 1));
    EXPECT_EQ(alpha, BETAQPLAIN(alpha, 1, 1));
  }
}

// Closed forms of the incomplete beta, checked to the continued fraction's
// relative tolerance EPS = 3e-7 on the smaller of the two tails (the fraction
// computes one tail, the other is 1 minus it), plus 1e-14 for the rounding of
// a value next to 1.
void ExpectLevel(double got, double exact, const char* what, double a, double b, double x) {
  double tail = std::min(exact, 1 - exact);
  EXPECT_NEAR(got, exact, 3e-7 * tail + 1e-14)
      << what << " a = " << a << ", b = " << b << ", x = " << x;
}

const double kPoints[] = {1e-6, 0.001, 0.01, 0.05, 1.0 / 11, 0.2,  0.3,  0.4,
                          0.5,  0.6,   0.7,  0.8,  0.9,      0.95, 0.99, 0.999};

TEST_F(Numeric, BetaiMatchesPowersWhenOneShapeIsOne) {
  for (double s : {0.5, 1.0, 1.5, 2.0, 3.0, 7.5, 10.0, 25.0, 50.5, 250.0}) {
    for (double x : kPoints) {
      ExpectLevel(BETAI(s, 1, x), std::pow(x, s), "I_x(a, 1) = x^a", s, 1, x);
      ExpectLevel(BETAI(1, s, x), 1 - std::pow(1 - x, s), "I_x(1, b) = 1 - (1 - x)^b", 1, s, x);
    }
  }
  EXPECT_TRUE(gMessages.empty());
}

// The EXACT level BETAI(dc, ds + 1, p) is the chance that a customer sample
// shows dc or more nonconformances: P(X >= dc), X ~ Binomial(ds + dc, p).
TEST_F(Numeric, ExactLevelIsTheBinomialUpperTail) {
  for (int ds = 0; ds <= 20; ++ds) {
    for (int dc = 1; dc <= 20; ++dc) {
      for (double p : {0.001, 0.01, 1.0 / 11, 0.2, 1.0 / 3, 0.5, 0.7, 0.9}) {
        int n = ds + dc;
        double lower = 0, upper = 0;
        for (int k = 0; k <= n; ++k) {
          double choose = 1;
          for (int j = 1; j <= k; ++j) choose = choose * (n - k + j) / j;
          double term = choose * std::pow(p, k) * std::pow(1 - p, n - k);
          (k >= dc ? upper : lower) += term;
        }
        double got = BETAI(dc, ds + 1, p);
        EXPECT_NEAR(got, upper, 3e-7 * std::min(upper, lower) + 1e-14)
            << "ds = " << ds << ", dc = " << dc << ", p = " << p;
      }
    }
  }
  EXPECT_TRUE(gMessages.empty());
}

// Near the centre, counts of tens of thousands and more run the continued
// fraction past its 100 steps; carried on, it must still give the binomial
// tail, here summed term by term in logarithms. The value after 100 steps is
// off by far more than the 1e-6 allowed here.
TEST_F(Numeric, ExactLevelPastTheStepBudgetIsStillTheBinomialTail) {
  struct Case {
    int ds, dc;
    double p;
    bool pastBudget;  // the fraction needs more than its 100 steps here
  };
  const Case kCases[] = {
      {50000, 50000, 0.5, true},  {2000000, 2001000, 0.5, true}, {9999999, 9999999, 0.5, true},
      {50000, 50500, 0.5, false}, {60000, 40300, 0.4, false},    {200000, 200900, 0.5, false},
  };
  for (const Case& c : kCases) {
    const int n = c.ds + c.dc;
    const double logChooseAll = std::lgamma(n + 1.0);
    double upper = 0;
    for (int k = c.dc; k <= n; ++k) {
      double term = std::exp(logChooseAll - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                             k * std::log(c.p) + (n - k) * std::log1p(-c.p));
      upper += term;
      if (term < 1e-20 * upper) break;  // the tail's terms only shrink now
    }
    gMessages.clear();
    double got = BETAI(c.dc, c.ds + 1.0, c.p);
    EXPECT_NEAR(got, upper, 1e-6 * std::min(upper, 1 - upper))
        << "ds = " << c.ds << ", dc = " << c.dc << ", p = " << c.p;
    EXPECT_EQ(c.pastBudget, gMessages == std::vector<std::string>{kNoConvergence})
        << "ds = " << c.ds << ", dc = " << c.dc;
  }
}

// The fast path must not change a single printed digit: the same bits as
// the plain evaluation, over shapes with halves, shapes where the fraction
// runs past its budget, the five table levels and points across [0, 1].
const double kBitShapes[] = {0.5,  1,  1.5,   2,      2.5,     3.5,     5,
                             10.5, 20, 100.5, 1000.5, 50000.5, 100000.5};

TEST_F(Numeric, BetailWithPrecomputedLogsIsBetaiBitForBit) {
  const double xs[] = {0,   1e-300, 1e-9, 0.001, 1.0 / 11, 0.25,      0.4999,
                       0.5, 0.5001, 0.75, 0.9,   0.999,    1 - 1e-12, 1};
  for (double a : kBitShapes) {
    for (double b : kBitShapes) {
      BetaLogs logs = BETALOGS(a, b);
      for (double x : xs) {
        gMessages.clear();
        double plain = BETAI(a, b, x);
        std::vector<std::string> plainMessages = gMessages;
        gMessages.clear();
        double fast = BETAIL(a, b, x, logs);
        EXPECT_TRUE(fast == plain)
            << "a = " << a << ", b = " << b << ", x = " << x << ": " << fast << " != " << plain;
        EXPECT_EQ(plainMessages, gMessages);
      }
    }
  }
}

TEST_F(Numeric, BetaqIsBetaqplainBitForBit) {
  const double levels[] = {0.01, 0.05, 0.10, 0.25, 0.50, 0.96};
  std::size_t searchesPastTheBudget = 0;
  for (double a : kBitShapes) {
    for (double b : kBitShapes) {
      for (double alpha : levels) {
        gMessages.clear();
        double plain = BETAQPLAIN(alpha, a, b);
        std::size_t plainMessages = gMessages.size();
        gMessages.clear();
        double fast = BETAQ(alpha, a, b);
        EXPECT_TRUE(fast == plain) << "alpha = " << alpha << ", a = " << a << ", b = " << b << ": "
                                   << fast << " != " << plain;
        EXPECT_EQ(plainMessages, gMessages.size());
        EXPECT_GE(fast, 0);
        EXPECT_LE(fast, 1);
        if (plainMessages > 0) ++searchesPastTheBudget;

        // The answer with its last evaluation, said or unsaid: the same x,
        // and the value BETAI has there (none for the uniform shortcut).
        const BetaLogs logs = BETALOGS(a, b);
        for (bool tell : {true, false}) {
          gMessages.clear();
          const BetaPoint point = BETAQPOINT(alpha, a, b, logs, tell);
          EXPECT_EQ(tell ? plainMessages : 0u, gMessages.size());
          EXPECT_TRUE(point.x == plain)
              << "alpha = " << alpha << ", a = " << a << ", b = " << b << ", tell = " << tell
              << ": " << point.x << " != " << plain;
          const double there = BETAILQUIET(a, b, point.x, logs);
          if (a == 1 && b == 1) {
            EXPECT_TRUE(std::isnan(point.value));
          } else {
            EXPECT_TRUE(point.value == there)
                << "alpha = " << alpha << ", a = " << a << ", b = " << b << ": " << point.value
                << " != " << there;
          }
        }
      }
    }
  }
  // The grid does reach the fraction's steps beyond ITMAX.
  EXPECT_GT(searchesPastTheBudget, 0u);
}

}  // namespace
