// A supplier's history: the pooled level, mid-p level, expected S, ratio and
// bounds against R's whole convolution, and one lot against its own test's
// EXACT level and bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "biastest/bounds.h"
#include "biastest/range.h"
#include "biastest/report.h"
#include "history/history.h"
#include "tests/history_reference.h"
#include "numeric/incbeta.h"
#include "numeric/numeric.h"

namespace {

// Within tolerance relative to the reference; an exact 0 or infinity equal.
void ExpectNear(double reference, double got, double tolerance, const char* what) {
  if (reference == 0 || std::isinf(reference)) {
    EXPECT_EQ(reference, got) << what;
  } else {
    EXPECT_LE(std::fabs(got / reference - 1), tolerance)
        << what << ": " << got << " for " << reference;
  }
}

TEST(History, AgreesWithTheWholeConvolution) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    const HistoryResult h = ComputeHistory(r.lots.data(), r.lots.size());
    long long used = 0, s = 0;
    for (const HistoryLot& lot : r.lots) {
      used += lot.ds + lot.dc > 0;
      s += lot.dc;
    }
    EXPECT_EQ(static_cast<long long>(r.lots.size()), h.lots);
    EXPECT_EQ(used, h.lotsUsed);
    EXPECT_EQ(s, h.dcTotal);
    ExpectNear(r.expected, h.dcExpected, 1e-12, "expected S");
    ExpectNear(r.exact, h.exactLevel, 1e-9, "exact level");
    ExpectNear(r.midp, h.midpLevel, 1e-9, "mid-p level");
    ExpectNear(r.ratio, h.ratio, 1e-7, "ratio");
    for (int b = 0; b < kHistoryBounds; ++b) {
      ExpectNear(r.exactLower[b], h.exactLower[b], 1e-7, "exact bound");
      ExpectNear(r.midpLower[b], h.midpLower[b], 1e-7, "mid-p bound");
    }
    EXPECT_TRUE(h.homogeneityKnown);
    EXPECT_LE(std::fabs(h.g2 - r.g2), 1e-9 * (r.g2 > 1 ? r.g2 : 1)) << h.g2 << " for " << r.g2;
    EXPECT_EQ(r.df, h.df);
    EXPECT_EQ(r.worstLot, h.worstLot);
    if (!std::isnan(r.homogeneityLevel)) {
      EXPECT_EQ(0, h.draws);
      ExpectNear(r.homogeneityLevel, h.homogeneityLevel, 1e-9, "homogeneity level");
    }
  }
}

// The draws, made to stand in for the walk, against R's enumeration: within
// four of their standard errors (the seed is fixed, so the draws are the
// same every run).
TEST(History, DrawnHomogeneityLevel) {
  for (const Reference& r : kReferences) {
    if (std::isnan(r.homogeneityLevel) || r.df <= 0) continue;
    SCOPED_TRACE(r.name);
    const HistoryResult h = ComputeHistory(r.lots.data(), r.lots.size(), 1);
    if (h.dcTotal == 0 || h.dcTotal == h.tTotal) continue;
    EXPECT_EQ(kHistoryDraws, h.draws);
    const double p = r.homogeneityLevel;
    const double error = std::sqrt(p * (1 - p) / static_cast<double>(kHistoryDraws));
    EXPECT_LE(std::fabs(h.homogeneityLevel - p), 4 * error + 1e-12) << h.homogeneityLevel;
  }
}

// One lot is its own test: the level I_p(dc, ds + 1) at the report's point
// 1/(ns/nc + 1), to 1e-9 of the accurate incomplete beta (INCBETA) and to
// 1e-7 of the report's own BETAI (whose continued fraction stops near 1e-8
// at the larger counts: 1.1e-8 at 10000/10000/40/61, where R's pbeta and
// INCBETA agree with the history to 3e-15); the bound as --bounds computes
// it.
TEST(History, OneLotIsItsOwnTest) {
  const HistoryLot lots[] = {{1000, 100, 2, 3}, {500, 50, 0, 2},         {5000, 400, 12, 5},
                             {300, 300, 9, 11}, {200000, 3000, 400, 15}, {120, 10, 0, 2},
                             {2400, 90, 7, 1},  {10000, 10000, 40, 61}};
  for (const HistoryLot& lot : lots) {
    SCOPED_TRACE(::testing::Message() << lot.ns << "/" << lot.nc << "/" << lot.ds << "/" << lot.dc);
    const HistoryResult h = ComputeHistory(&lot, 1);
    const double p = LevelPoint(static_cast<double>(lot.ns) / static_cast<double>(lot.nc));
    const double level =
        BETAI(ExactShapeA(static_cast<long>(lot.dc)), ExactShapeB(static_cast<long>(lot.ds)), p);
    ExpectNear(INCBETA(static_cast<double>(lot.dc), static_cast<double>(lot.ds) + 1, p),
               h.exactLevel, 1e-9, "exact level");
    ExpectNear(level, h.exactLevel, 1e-7, "the report's exact level");
    TestResult result;
    std::memset(&result, 0, sizeof result);
    ComputeRateBounds({static_cast<int>(lot.ns), static_cast<int>(lot.nc), static_cast<int>(lot.ds),
                       static_cast<int>(lot.dc)},
                      result);
    ExpectNear(result.rateRatio, h.ratio, 1e-7, "ratio");
    for (int b = 0; b < kHistoryBounds; ++b) {
      ExpectNear(result.exactBounds[b], h.exactLower[b], 1e-7, "exact bound");
    }
  }
}

// A long history whose one defect of the customer's falls in one lot of
// 300,000 (each lot one defect in all, ns varied, nc alike): the walk goes
// as deep as the lots, and once went so by calls, past the stack's end.
// Given S = 1 the defect is in lot j with chance proportional to
// nc/ns_j, and the deviance of that table is the larger the smaller
// lot j's share nc/(theta nc + ns_j): the level is the chance of a lot of
// ns_j at least the observed lot's, in closed form.
// The draws alike, made to stand in for the walk over 3,000 such lots (the
// laws of the lots after each held a segment at a time): within four of
// their standard errors.
struct LongHistory {
  int lots;
  double exactTables;  // 1: the draws
};

class LongHistories : public ::testing::TestWithParam<LongHistory> {};

TEST_P(LongHistories, OneDefectAmongManyLots) {
  constexpr int kDefective = 7;
  const int count = GetParam().lots;
  std::vector<HistoryLot> lots;
  for (int j = 0; j < count; ++j) {
    const long long ns = 900 + (static_cast<long long>(j) * 37) % 201;
    lots.push_back(j == kDefective ? HistoryLot{ns, 100, 0, 1} : HistoryLot{ns, 100, 1, 0});
  }
  double far = 0, all = 0;
  for (const HistoryLot& lot : lots) {
    const double weight = 1 / static_cast<double>(lot.ns);
    all += weight;
    if (lot.ns >= lots[kDefective].ns) far += weight;
  }
  const double p = far / all;
  const HistoryResult h = ComputeHistory(lots.data(), lots.size(), GetParam().exactTables);
  EXPECT_TRUE(h.homogeneityKnown);
  EXPECT_EQ(count - 1, h.df);
  EXPECT_EQ(kDefective, h.worstLot);
  if (GetParam().exactTables > 1) {
    EXPECT_EQ(0, h.draws);
    ExpectNear(p, h.homogeneityLevel, 1e-9, "homogeneity level");
  } else {
    EXPECT_EQ(kHistoryDraws, h.draws);
    const double error = std::sqrt(p * (1 - p) / static_cast<double>(kHistoryDraws));
    EXPECT_LE(std::fabs(h.homogeneityLevel - p), 4 * error) << h.homogeneityLevel << " for " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(History, LongHistories,
                         ::testing::Values(LongHistory{300000, kHistoryExactTables},
                                           LongHistory{3000, 1}),
                         [](const ::testing::TestParamInfo<LongHistory>& info) {
                           return (info.param.exactTables > 1 ? "Walked" : "Drawn") +
                                  std::to_string(info.param.lots);
                         });

// No lot used: nothing is known of the ratio.
TEST(History, NoLotUsed) {
  const HistoryLot lots[] = {{100, 10, 0, 0}, {200, 20, 0, 0}};
  const HistoryResult h = ComputeHistory(lots, 2);
  EXPECT_EQ(2, h.lots);
  EXPECT_EQ(0, h.lotsUsed);
  EXPECT_EQ(1, h.exactLevel);
  EXPECT_EQ(0.5, h.midpLevel);
  EXPECT_TRUE(std::isnan(h.ratio));
  EXPECT_TRUE(std::isnan(h.exactLower[0]));
}

}  // namespace
