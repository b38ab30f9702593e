// The accurate tails of numeric/ against mpmath at 60 digits
// (tests/tails_reference.inc, made by tools/make-tails-table): binomial
// tails and probabilities for counts up to 4000000000, rates from 1e-12 to
// the largest double below 1 and k or d from 0 or 1 to n; incomplete betas
// at half shapes on both sides of the fraction's crossing point; gamma
// tails for whole and half shapes up to 2000000001. Each held to what its
// header claims, values from 1 down to 1e-300. And a few of R's pbinom and
// pgamma.
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/binomprob.h"
#include "numeric/binomtail.h"
#include "numeric/gammaq.h"
#include "numeric/incbeta.h"
#include "tests/tails_reference.h"

namespace {

// The accuracy the headers claim: 1e-13 relative for values from 1 down to
// 1e-100, 2.5e-13 below that to 1e-300, where the exponent of Loader's
// form (near -690) holds its last bit to 1.1e-13 alone.
const double kRelative = 1e-13;
const double kRelativeSmall = 2.5e-13;
const double kSmall = 1e-100;

double Bound(double expected) { return expected >= kSmall ? kRelative : kRelativeSmall; }

double RelativeError(double actual, double expected) {
  return std::fabs(actual - expected) / expected;
}

TEST(BinomialTail, IsTheReferenceWithinItsAccuracy) {
  for (const BinomialTailReference& t : kBinomialTailReferences) {
    EXPECT_LE(RelativeError(BINOMTAIL(t.n, t.d, t.r), t.tail), Bound(t.tail))
        << "n = " << t.n << ", d = " << t.d << ", r = " << t.r;
  }
}

TEST(BinomialTail, IsOneBelowOneAndZeroAboveN) {
  EXPECT_EQ(1, BINOMTAIL(10, 0, 0.3));
  EXPECT_EQ(1, BINOMTAIL(10, -5, 0.3));
  EXPECT_EQ(0, BINOMTAIL(10, 11, 0.3));
}

TEST(BinomialProbability, IsTheReferenceWithinItsAccuracy) {
  for (const BinomialProbabilityReference& t : kBinomialProbabilityReferences) {
    EXPECT_LE(RelativeError(BINOMPROB(t.n, t.k, t.r), t.p), Bound(t.p))
        << "n = " << t.n << ", k = " << t.k << ", r = " << t.r;
  }
}

// Outside 0..n, and at the rates 0 and 1, the probability is exact.
TEST(BinomialProbability, IsExactOutsideTheCountsAndAtRatesZeroAndOne) {
  struct Case {
    long long n;
    long long k;
    double r;
    double p;
  };
  const Case cases[] = {
      {10, -1, 0.3, 0}, {10, 11, 0.3, 0}, {10, 0, 0, 1},  {10, 1, 0, 0},
      {10, 10, 1, 1},   {10, 9, 1, 0},    {0, 0, 0.3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.p, BINOMPROB(c.n, c.k, c.r)) << c.n << " " << c.k << " " << c.r;
  }
}

TEST(IncompleteBeta, IsTheReferenceWithinItsAccuracyAtHalfShapes) {
  for (const IncompleteBetaReference& t : kIncompleteBetaReferences) {
    EXPECT_LE(RelativeError(INCBETA(t.a, t.b, t.x), t.value), Bound(t.value))
        << "a = " << t.a << ", b = " << t.b << ", x = " << t.x;
  }
}

TEST(IncompleteBeta, IsZeroAndOneAtTheEnds) {
  EXPECT_EQ(0, INCBETA(2.5, 3, 0));
  EXPECT_EQ(0, INCBETA(2.5, 3, -1));
  EXPECT_EQ(1, INCBETA(2.5, 3, 1));
  EXPECT_EQ(1, INCBETA(2.5, 3, 2));
}

TEST(GammaTail, IsTheReferenceWithinItsAccuracy) {
  for (const GammaTailReference& t : kGammaTailReferences) {
    EXPECT_LE(RelativeError(GAMMAQ(t.a, t.x), t.q), Bound(t.q)) << "a = " << t.a << ", x = " << t.x;
  }
}

// R's figures (as R prints them), held to 1e-9 as the plans' tests held
// them before these routines came to numeric/.
const double kRRelative = 1e-9;

struct TailCase {
  long long n;
  long long d;
  double r;
  double tail;  // R: pbinom(d - 1, n, r, lower.tail = FALSE)
};

// Counts up to 2000000000, tails from both branches, d = 1 and d = n.
const TailCase kBinomialTails[] = {
    {1000000, 5800, 0.006, 0.9954553416915306},  {2000000000, 12000000, 0.006, 0.50003873494806805},
    {10, 1, 0.006, 0.05840564978978776},         {10, 10, 0.5, 0.0009765625},
    {1000000000, 4, 1e-9, 0.018988156814840465},
};

TEST(BinomialTail, MatchesR) {
  for (const TailCase& t : kBinomialTails) {
    EXPECT_LE(std::fabs(BINOMTAIL(t.n, t.d, t.r) / t.tail - 1), kRRelative)
        << t.n << " " << t.d << " " << t.r;
  }
}

struct GammaCase {
  double a;
  double x;
  double q;  // R: pgamma(x, a, lower.tail = FALSE)
};

const GammaCase kGammaTails[] = {
    {3, 6, 0.06196880441665896},
    {2.5, 6, 0.034787780506241851},
    {100000.5, 100500, 0.057284517923672514},
    {11, 30, 2.2348775738450595e-05},
    {0.5, 0.1, 0.65472084601857694},
    {1, 1e-3, 0.99900049983337502},
    {1000000001, 1e9, 0.50000841044173894},
};

TEST(GammaTail, MatchesR) {
  for (const GammaCase& t : kGammaTails) {
    EXPECT_LE(std::fabs(GAMMAQ(t.a, t.x) / t.q - 1), kRRelative) << t.a << " " << t.x;
  }
}

}  // namespace
