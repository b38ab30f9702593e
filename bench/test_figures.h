// The figures of one bias test, computed through the numerical routines the
// way the report computes them, but without writing anything: the ratio, the
// two levels, the range and both threshold rows. Shared by the benchmarks and
// by the plain-numerics timer, which differ only in the quantile search they
// hand in.
#ifndef BIASCHK_BENCH_TEST_FIGURES_H_
#define BIASCHK_BENCH_TEST_FIGURES_H_

#include "biastest/report.h"
#include "numeric/numeric.h"

struct TestFigures {
  double ratio;
  double p;
  bool hasExact;  // dc > 0: the EXACT level is computed and printed
  double exactLevel;
  double h109Level;
  double exactRow[kThresholdColumns];
  double h109Row[kThresholdColumns];
};

using QuantileSearch = double (*)(double alpha, double a, double b);

// The range the report writes for an H109 level.
inline const char* RangeOf(double h109Level) {
  if (h109Level > 0.1) return "NORMAL";
  if (h109Level > 0.05) return "WARNING";
  return "ACTION";
}

// Same operations, same order and same defaults as ReportLevels and
// ReportThresholds, so the same bits.
inline void ComputeFigures(const ParameterSettings& s, QuantileSearch quantile, TestFigures& f) {
  f.ratio = static_cast<double>(s.ns) / static_cast<double>(s.nc);
  f.p = 1 / (f.ratio + 1);

  const double exactA = static_cast<double>(s.dc);
  const double exactB = static_cast<double>(s.ds) + 1;
  f.hasExact = s.dc > 0;
  f.exactLevel = f.hasExact ? BETAI(exactA, exactB, f.p) : 0;

  const double h109A = static_cast<double>(s.dc) + 0.5;
  const double h109B = static_cast<double>(s.ds) + 0.5;
  f.h109Level = BETAI(h109A, h109B, f.p);

  for (int i = 0; i < kThresholdColumns; ++i) {
    double q = f.hasExact ? quantile(ThresholdLevels[i], exactA, exactB) : 0;
    f.exactRow[i] = 9999.999;
    if (q > 0) f.exactRow[i] = (1 - q) / q;
  }
  for (int i = 0; i < kThresholdColumns; ++i) {
    double q = quantile(ThresholdLevels[i], h109A, h109B);
    f.h109Row[i] = 999.999;
    if (q > 0) f.h109Row[i] = (1 - q) / q;
  }
}

#endif  // BIASCHK_BENCH_TEST_FIGURES_H_
