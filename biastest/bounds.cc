// The rate ratio and its lower confidence bounds: figures and report lines.
#include "biastest/bounds.h"

#include <cmath>
#include <cstddef>

#include "numeric/numeric.h"
#include "text/textio.h"
#include "text/three_decimals.h"

const double BoundLevels[kBoundColumns] = {0.10, 0.05, 0.01};

namespace {

bool gComputeBounds = false;
bool gPrintBounds = false;

// The threshold column of each bound's level, -1 for a level the table
// lacks, found once.
struct BoundColumnTable {
  int of[kBoundColumns];
};

const BoundColumnTable& BoundColumns() {
  static const BoundColumnTable table = [] {
    BoundColumnTable t;
    for (int bound = 0; bound < kBoundColumns; ++bound) {
      t.of[bound] = -1;
      for (int column = 0; column < kThresholdColumns; ++column) {
        if (ThresholdLevels[column] == BoundLevels[bound]) t.of[bound] = column;
      }
    }
    return t;
  }();
  return table;
}

// The bound at confidence 1 - alpha from the converged quantile: the fixed
// budget search is not close enough at the lower levels to rest a bound on.
// The bounds' levels are columns of the threshold table; where the test has
// computed that table's converged quantiles, they are BETAINV's own bits and
// serve as they are.
double LowerBound(double ratio, int bound, double a, double b, const TestResult& result,
                  const double* convergedQuantiles) {
  const int column = BoundColumns().of[bound];
  const double x = result.convergedComputed && column >= 0 ? convergedQuantiles[column]
                                                           : BETAINV(BoundLevels[bound], a, b);
  return ratio * x / (1 - x);
}

// A row of bounds as "%8.3lf %8.3lf %8.3lf" prints it.
struct BoundRowText {
  char text[kBoundColumns * (kFixedTextMax + 1)];
};

BoundRowText RowText(const double* row) {
  BoundRowText rowText;
  FixedRowText(rowText.text, row, kBoundColumns, 8);
  return rowText;
}

}  // namespace

void SetRateBounds(bool compute, bool print) {
  gComputeBounds = compute || print;
  gPrintBounds = print;
}

void ComputeRateBounds(const ParameterSettings& settings, TestResult& result) {
  const double ns = settings.ns, nc = settings.nc, ds = settings.ds, dc = settings.dc;
  if (settings.ds > 0) {
    result.rateRatio = (dc / nc) / (ds / ns);
  } else if (settings.dc > 0) {
    result.rateRatio = INFINITY;
  } else {
    result.rateRatio = std::nan("");  // no nonconformance in either sample
  }
  // The same quotient as the report's ns/nc ratio, bit for bit.
  const double ratio = ns / nc;
  for (int i = 0; i < kBoundColumns; ++i) {
    result.exactBounds[i] =
        settings.dc > 0 ? LowerBound(ratio, i, dc, ds + 1, result, result.convergedExactQuantiles)
                        : 0;
    result.h109Bounds[i] =
        LowerBound(ratio, i, dc + 0.5, ds + 0.5, result, result.convergedH109Quantiles);
  }
}

void ReportRateBounds(const ParameterSettings& settings, TestResult& result, OutFile* outfile) {
  if (!gComputeBounds) return;
  ComputeRateBounds(settings, result);
  if (!gPrintBounds) return;

  char figure[kFixedTextMax + 1];
  const char* ratio = figure;
  if (std::isnan(result.rateRatio)) {
    ratio = "undefined";
  } else if (std::isinf(result.rateRatio)) {
    ratio = "infinite";
  } else {
    figure[FixedText(figure, result.rateRatio, 7)] = '\0';
  }
  const BoundRowText exactRow = RowText(result.exactBounds);
  const BoundRowText h109Row = RowText(result.h109Bounds);
  // Laid out as the threshold table: each percent label ends in the last
  // character of its column.
  ReportText(outfile, 1,
             "\n\nRate ratio (dc/nc)/(ds/ns) = %s"
             "\nLower bound 90%%      95%%      99%%"
             "\nEXACT: %s"
             "\nH109 : %s",
             ratio, exactRow.text, h109Row.text);
}
