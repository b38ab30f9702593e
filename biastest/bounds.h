// How large the bias is: the ratio of the customer's defect rate to the
// supplier's, (dc/nc)/(ds/ns), and its one-sided lower confidence bounds at
// 90, 95 and 99 % for each of the two tests.
//
// The bound at confidence 1 - alpha is (ns/nc) x/(1 - x), x the
// alpha-quantile of the test's beta distribution carried to convergence
// (BETAINV): Beta(dc, ds + 1) for EXACT (the conditional binomial,
// Clopper-Pearson bound), Beta(dc + 0.5, ds + 0.5) for H109. Since the
// threshold table's entry at alpha is (1 - x)/x, the bound is ns/nc over the
// converged threshold, and it is above 1 exactly when the test's level is
// below alpha. The EXACT bound is 0 when dc = 0.
#ifndef BIASCHK_BIASTEST_BOUNDS_H_
#define BIASCHK_BIASTEST_BOUNDS_H_

#include "biastest/report.h"

// compute: work out the ratio and the bounds in every test (for the CSV
// results); print: also write them after the threshold table. Both off by
// default, so a run that asks for neither costs nothing more.
void SetRateBounds(bool compute, bool print);

// The rate ratio and the six bounds of the test into result; infinite ratio
// when ds = 0 < dc, not a number when ds = dc = 0.
void ComputeRateBounds(const ParameterSettings& settings, TestResult& result);

// After the threshold table: computes the figures when asked to (see
// SetRateBounds) and writes them when asked to.
void ReportRateBounds(const ParameterSettings& settings, TestResult& result, OutFile* outfile);

#endif  // BIASCHK_BIASTEST_BOUNDS_H_
