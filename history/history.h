// A supplier's history: its lots pooled in one exact test of a common rate
// ratio.
//
// Lot i (ns_i, nc_i, ds_i, dc_i) with t_i = ds_i + dc_i: if the customer's
// rate is theta times the supplier's in every lot, each lot's own rate free,
// then given the t_i the dc_i are independent, dc_i ~ Binomial(t_i,
// pi_i(theta)) with pi_i(theta) = theta nc_i / (theta nc_i + ns_i), and
// S = sum dc_i carries all the evidence about theta. A lot with t_i = 0
// carries nothing: it is counted, not used.
//
// The law of S is the convolution of the K binomials (lots of the same ns
// and nc as one binomial of their summed trials, and beyond 1024 binomials
// convolved in pairs, then pairs of those), each lot's masses BINOMPROB's,
// the running law kept scaled to its largest mass (its logarithm carried
// beside it) and cut where a mass falls below 1e-40 of the largest (every
// tail is summed from s on, where the masses are near the largest). The
// law is worked out once at the estimated ratio, where s lies in its
// middle; at any theta below it the law follows by tilting,
//   P(S = k | theta) = P(S = k | theta0) (theta/theta0)^k
//                      prod ((theta0 nc_i + ns_i)/(theta nc_i + ns_i))^t_i,
// so that the upper tails at theta <= theta0 are summed from their far,
// small end to s, never taken as 1 less a sum. The exact level at theta = 1
// when the estimate lies below 1 comes from a second law worked out at 1,
// where s lies at or below the middle.
#ifndef BIASCHK_HISTORY_HISTORY_H_
#define BIASCHK_HISTORY_HISTORY_H_

#include <cstddef>
#include <vector>

struct HistoryLot {
  long long ns, nc, ds, dc;
};

// The levels of the bounds, as the single test's: 90, 95 and 99 %.
constexpr int kHistoryBounds = 3;
extern const double HistoryBoundLevels[kHistoryBounds];

struct HistoryResult {
  long long lots = 0;  // every lot
  long long lotsUsed = 0;  // those with t_i > 0
  long long dcTotal = 0;  // s
  long long tTotal = 0;  // sum t_i
  double dcExpected = 0;  // sum t_i p_i, p_i = nc_i / (nc_i + ns_i)
  double exactLevel = 1;  // P(S >= s | theta = 1)
  double midpLevel = 1;  // P(S > s | 1) + P(S = s | 1) / 2
  // The conditional maximum-likelihood ratio (sum t_i pi_i(theta) = s): 0
  // when s = 0, infinite when s = sum t_i, not a number when no lot is used.
  double ratio = 0;
  // theta_L with P(S >= s | theta_L) = alpha, and the mid-p tail alike; 0
  // when s = 0, not a number when no lot is used.
  double exactLower[kHistoryBounds] = {0, 0, 0};
  double midpLower[kHistoryBounds] = {0, 0, 0};
  // Whether the ratio is common to the lots: the deviance G2 of the lots
  // used at the estimated ratio on lotsUsed - 1 degrees of freedom, and its
  // level P(G2 >= observed) under the law of the lots' dc given S (free of
  // theta), exact by walking the tables of that sum where they are at
  // most kHistoryExactTables (a branch the lots after it settle taken
  // whole), else from kHistoryDraws draws of that law (a fixed seed);
  // homogeneityKnown false when neither is had (the draws beyond the memory
  // or the work they may take). worstLot: the lot (from 0, among all count)
  // whose deviance is largest, -1 when no lot departs.
  bool homogeneityKnown = false;
  double g2 = 0;
  long long df = 0;
  double homogeneityLevel = 1;
  long long draws = 0;  // 0: exact
  long long worstLot = -1;
};

// A lot's law of dc, Binomial(t, r), as the convolutions keep it: the
// masses from *first on, scaled to the largest (returned) and cut where
// they fall below cut of it.
double LotMasses(long long t, double r, double cut, std::vector<double>* masses, long long* first);

constexpr double kHistoryExactTables = 1e6;
constexpr long long kHistoryDraws = 10000;

// The pooled test of count lots. Polls the text layer's interruption all
// along: in the convolutions, the walk and the draws.
// exactTables: the most tables walked for the homogeneity level (tests
// make it small, to have the draws).
HistoryResult ComputeHistory(const HistoryLot* lots, std::size_t count,
                             double exactTables = kHistoryExactTables);

#endif  // BIASCHK_HISTORY_HISTORY_H_
