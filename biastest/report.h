// One bias test: its figures and its report on the console and in the output
// file.
#ifndef BIASCHK_BIASTEST_REPORT_H_
#define BIASCHK_BIASTEST_REPORT_H_

#include <cstdint>

#include "biastest/range.h"
#include "biastest/threshold_levels.h"

struct OutFile;

// The four counts of the current test. After parameter entry:
// 1 <= ns, nc <= 2000000000, 0 <= ds <= ns, 0 <= dc <= nc.
struct ParameterSettings {
  std::int32_t ns;
  std::int32_t nc;
  std::int32_t ds;
  std::int32_t dc;
};

// A threshold table's entry where no quantile above 0 was found, its
// row's default; the H109 row's has one digit fewer.
constexpr double kExactRowDefault = 9999.999;
constexpr double kH109RowDefault = 999.999;

// The levels alpha of the lower confidence bounds on the rate ratio, for the
// confidences 90, 95 and 99 %, in column order.
constexpr int kBoundColumns = 3;
extern const double BoundLevels[kBoundColumns];

// The values computed for one test; one lives for the whole run and each
// test overwrites it.
struct TestResult {
  double ratio;
  double p;
  double exactA;
  double exactB;
  double exactLevel;
  double h109A;
  double h109B;
  double h109Level;
  // The row being built and printed: the EXACT row first, then the H109
  // row in the same places.
  double quantileRow[kThresholdColumns];
  double thresholdRow[kThresholdColumns];
  // Each row of the table under its own name, for whatever reads a test's
  // figures once its report is written (the CSV).
  double exactRow[kThresholdColumns];
  double h109Row[kThresholdColumns];
  // The same two rows from the quantile carried to convergence, computed
  // only when asked for (SetConvergedThresholds); the EXACT row holds its
  // defaults when dc = 0, as in the table.
  double convergedExactRow[kThresholdColumns];
  double convergedH109Row[kThresholdColumns];
  // Their quantiles, and whether this test computed them.
  double convergedExactQuantiles[kThresholdColumns];
  double convergedH109Quantiles[kThresholdColumns];
  bool convergedComputed;
  // The ratio of the customer's defect rate to the supplier's and its lower
  // confidence bounds, computed only when asked for (SetRateBounds).
  double rateRatio;
  double exactBounds[kBoundColumns];
  double h109Bounds[kBoundColumns];
};

// Converged thresholds beside the table's fixed-budget search: compute, also
// work out both converged rows in every test (for the CSV results); print,
// print the table from them instead, its heading saying so. The fixed-budget
// rows are searched in every test whatever is chosen. Both off by default.
void SetConvergedThresholds(bool compute, bool print);

// The ns/nc ratio, the EXACT level (dc > 0 only), the H109 level and the
// range decided by the H109 level.
void ReportLevels(const ParameterSettings& settings, TestResult& result, OutFile* outfile);

// Where the tests to come after the one being reported can be seen: see
// fills coming with up to most of them, the next first, as the input shows
// them already (current: the counts of the test being reported, which an
// answer may keep), and returns how many. A test's thresholds are then
// searched along with theirs. A hint only: every figure is the same whether
// or not the tests come as foreseen (a row searched ahead for a test that
// does not come is left unused, a test not foreseen is searched in its
// turn).
struct ComingTestsSource {
  int (*see)(void* context, const ParameterSettings& current, ParameterSettings* coming, int most);
  void* context;
};

// The table of ns/nc ratios at which each level would reach 1 to 50 %. The
// tests to come are seen from coming (null: none to be seen, as at the
// start).
void ReportThresholds(const ParameterSettings& settings, TestResult& result, OutFile* outfile,
                      const ComingTestsSource* coming = nullptr);

#endif  // BIASCHK_BIASTEST_REPORT_H_
