// The batch's summary against R (tests/summary_reference.inc, made by
// tools/make-summary-table): each test's d* and chance by pbeta over every
// dc and pbinom, the Poisson-binomial tail by the full convolution, the
// q-values by p.adjust.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "biastest/range.h"
#include "numeric/numeric.h"
#include "summary/summary.h"
#include "tests/summary_reference.h"

namespace {

void ExpectClose(double expected, double actual, double relative, const char* what) {
  if (expected == 0) {
    EXPECT_EQ(0, actual) << what;
  } else {
    EXPECT_LE(std::fabs(actual / expected - 1), relative)
        << what << ": " << actual << " against " << expected;
  }
}

// The test's own levels, as the report computes them.
TestResult LevelsOf(const ParameterSettings& settings) {
  TestResult result = {};
  result.ratio = SampleRatio(settings.ns, settings.nc);
  result.p = LevelPoint(result.ratio);
  if (settings.dc > 0) {
    result.exactLevel = BETAI(ExactShapeA(settings.dc), ExactShapeB(settings.ds), result.p);
  } else {
    result.exactLevel = 0.5;  // unset by the report for dc = 0: must not count
  }
  result.h109Level = BETAI(H109ShapeA(settings.dc), H109ShapeB(settings.ds), result.p);
  return result;
}

class ChanceAgainstR : public testing::TestWithParam<ChanceCase> {};

TEST_P(ChanceAgainstR, CountAndChanceAreTheBruteForceOnes) {
  const ChanceCase& c = GetParam();
  const ParameterSettings settings = {c.ns, c.nc, c.ds, c.dc};
  const TestResult result = LevelsOf(settings);
  const char* const names[kChanceCriteria] = {"action", "warning", "exact"};
  for (int k = 0; k < kChanceCriteria; ++k) {
    EXPECT_EQ(c.d[k], ChanceCount(k, settings, result)) << names[k] << ", margin " << c.margin;
    ExpectClose(c.chance[k], TestChance(k, settings, result), 1e-12, names[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(Tests, ChanceAgainstR, testing::ValuesIn(kChanceCases));

class TailAgainstR : public testing::TestWithParam<TailCase> {};

TEST_P(TailAgainstR, TailIsTheConvolutions) {
  const TailCase& c = GetParam();
  ExpectClose(c.tail, PoissonBinomialTail(c.chances.data(), c.chances.size(), c.seen), 1e-12,
              "tail");
}

INSTANTIATE_TEST_SUITE_P(Batches, TailAgainstR, testing::ValuesIn(kTailCases));

class QAgainstR : public testing::TestWithParam<QCase> {};

TEST_P(QAgainstR, QValuesArePAdjusts) {
  const QCase& c = GetParam();
  std::vector<double> q(c.levels.size());
  BenjaminiHochbergQ(c.levels.data(), c.levels.size(), q.data());
  for (std::size_t i = 0; i < q.size(); ++i) ExpectClose(c.q[i], q[i], 1e-15, "q");
}

INSTANTIATE_TEST_SUITE_P(Levels, QAgainstR, testing::ValuesIn(kQCases));

// The tail of a large batch of equal small chances, against its
// Binomial(count, chance) value from R's pbinom(seen - 1, count, chance,
// FALSE): exact where it is far below 1 (no figure is a difference), where
// the counts of negligible chance are dropped (200 of 10000), and 0 where
// Chernoff's bound puts it below 1e-300 (1000 of 10000).
TEST(PoissonBinomialTail, LargeBatchesOfSmallChances) {
  struct Case {
    double chance;
    std::size_t count;
    std::int64_t seen;
    double tail;
  } const cases[] = {
      {1e-3, 10000, 40, 7.0252885221563526e-13},
      {1e-3, 10000, 200, 9.921318181324423e-181},
      {1e-3, 10000, 1000, 0},
  };
  for (const Case& c : cases) {
    const std::vector<double> chances(c.count, c.chance);
    ExpectClose(c.tail, PoissonBinomialTail(chances.data(), chances.size(), c.seen), 1e-11, "tail");
  }
}

}  // namespace
