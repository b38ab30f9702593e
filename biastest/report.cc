// The report of one test. Each item is written to the console and then to the
// output file before the next is computed, so that the console shows every
// figure the moment it exists and the numerical routines' messages stand where
// the computation raised them.
#include "biastest/report.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "biastest/fixed.h"
#include "numeric/numeric.h"
#include "text/textio.h"

const double ThresholdLevels[kThresholdColumns] = {0.01, 0.05, 0.10, 0.25,
                                                   0.50};

namespace {

// A figure is converted to its digits once and the same text goes to the
// console and to the output file: both outputs print the same digits.
// Room for the widest "%8.3lf" of a finite double, five times over for a
// threshold row.
const std::size_t kFigureText = kThresholdColumns * (kFixedTextMax + 1);

struct FigureText {
  char text[kFigureText];
};

// The figure as "%<width>.3lf" prints it.
FigureText Figure(double value, int width) {
  FigureText figure;
  figure.text[FixedText(figure.text, value, width)] = '\0';
  return figure;
}

// A threshold row as "%8.3lf %8.3lf %8.3lf %8.3lf %8.3lf" prints it.
FigureText RowText(const double* row) {
  FigureText figure;
  FixedRowText(figure.text, row, kThresholdColumns, 8);
  return figure;
}

// Range bounds on the H109 level, compared as the stored double.
const double kNormalAbove = 0.1;
const double kWarningAbove = 0.05;

// Table entries where no quantile above 0 was found; the H109 row's has one
// digit fewer.
const double kExactDefault = 9999.999;
const double kH109Default = 999.999;

// Threshold rows already searched, for reuse. A row depends on its two shapes
// alone, and a batch repeats them (nonconformance counts are small numbers),
// so a kept row stands for a new search: the same five quantiles, bit for
// bit. Direct-mapped and of a fixed size, so memory stays the same however
// long the batch: a row of another pair of shapes simply takes the slot. A
// slot whose a is 0 is empty; searched shapes are above 0.
struct KeptRow {
  double a;
  double b;
  double quantileRow[kThresholdColumns];
};

// 4096 rows of 56 bytes: a little over 200 KiB, enough to hold the pairs
// that recur in batches of thousands of everyday tests.
const std::size_t kKeptRows = 4096;
KeptRow gKeptRows[kKeptRows];

// The slot of a pair of shapes: their bit patterns, mixed so that the small
// whole and half numbers of everyday shapes spread over every slot.
std::size_t KeptRowSlot(double a, double b) {
  std::uint64_t aBits, bBits;
  std::memcpy(&aBits, &a, sizeof aBits);
  std::memcpy(&bBits, &b, sizeof bBits);
  std::uint64_t h = aBits * 0x9E3779B97F4A7C15u + bBits;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 32;
  return static_cast<std::size_t>(h & (kKeptRows - 1));
}

// The five quantiles of one row of shapes a, b, searched or taken from a kept
// row. A row whose search wrote a console message is not kept: the message
// must appear again, at the same place, each time a test needs that row. The
// five searches share their shapes, so the log-gamma values that every point
// of every search needs are computed once for the row.
void SearchRow(double* quantileRow, double a, double b) {
  KeptRow& kept = gKeptRows[KeptRowSlot(a, b)];
  if (kept.a == a && kept.b == b && a > 0) {
    std::memcpy(quantileRow, kept.quantileRow, sizeof kept.quantileRow);
    return;
  }
  const unsigned long messages = NumericMessageCount();
  const BetaLogs logs = BETALOGS(a, b);
  for (int i = 0; i < kThresholdColumns; ++i) {
    quantileRow[i] = BETAQL(ThresholdLevels[i], a, b, logs);
  }
  if (NumericMessageCount() == messages) {
    kept.a = a;
    kept.b = b;
    std::memcpy(kept.quantileRow, quantileRow, sizeof kept.quantileRow);
  }
}

// One threshold row: the quantile of each column's level and its ns/nc ratio.
// A q that is not above 0 (or not a number) leaves the row's default.
void ComputeRow(TestResult& result, bool search, double a, double b,
                double fallback) {
  if (search) {
    SearchRow(result.quantileRow, a, b);
  } else {
    for (double& q : result.quantileRow) q = 0;
  }
  for (int i = 0; i < kThresholdColumns; ++i) {
    const double q = result.quantileRow[i];
    result.thresholdRow[i] = fallback;
    if (q > 0) result.thresholdRow[i] = (1 - q) / q;
  }
}

bool gComputeConverged = false;
bool gPrintConverged = false;

// A converged row: each column's threshold from the quantile at which BETAI
// reaches its level, carried to convergence; the row's default where no
// quantile above 0 is had (dc = 0 in the EXACT row).
void ComputeConvergedRow(double* thresholdRow, bool search, double a, double b,
                         double fallback) {
  for (int i = 0; i < kThresholdColumns; ++i) {
    const double q = search ? BETAINV(ThresholdLevels[i], a, b) : 0;
    thresholdRow[i] = fallback;
    if (q > 0) thresholdRow[i] = (1 - q) / q;
  }
}

}  // namespace

ResultRange RangeOfH109Level(double h109Level) {
  // A level that is not a number is above neither bound: ACTION.
  if (h109Level > kNormalAbove) return ResultRange::kNormal;
  if (h109Level > kWarningAbove) return ResultRange::kWarning;
  return ResultRange::kAction;
}

void SetConvergedThresholds(bool compute, bool print) {
  gComputeConverged = compute || print;
  gPrintConverged = print;
}

void ReportLevels(const ParameterSettings& settings, TestResult& result,
                  OutFile* outfile) {
  const long ns = settings.ns, nc = settings.nc, ds = settings.ds,
             dc = settings.dc;
  result.ratio = static_cast<double>(ns) / static_cast<double>(nc);
  result.p = 1 / (result.ratio + 1);

  // The results header is the one item whose two forms differ by more than
  // their tabs: the output file separates its tests by a line of asterisks,
  // the console by an empty line. Texts that follow one another with no
  // computation between them are written as one: every text costs a pass
  // through the formatter, however short it is.
  const FigureText ratio = Figure(result.ratio, 7);
  ConsoleText("\n\n\n\tBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\n\tThe observed sample size ratio of ns/nc = %s",
              ns, nc, ds, dc, ratio.text);
  OutfileText(outfile,
              "\n\n*****************\n"
              "\nBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\nThe observed sample size ratio of ns/nc = %s",
              ns, nc, ds, dc, ratio.text);

  // The level lines stand two tabs in on the console, the lines after them
  // one.
  result.exactB = static_cast<double>(ds) + 1;
  result.exactA = static_cast<double>(dc);
  if (dc > 0) {
    result.exactLevel = BETAI(result.exactA, result.exactB, result.p);
    const FigureText level = Figure(result.exactLevel, 6);
    ReportText(outfile, 2, "\n...has EXACT observed significance level = %s",
               level.text);
  }

  result.h109B = static_cast<double>(ds) + 0.5;
  result.h109A = static_cast<double>(dc) + 0.5;
  result.h109Level = BETAI(result.h109A, result.h109B, result.p);
  const FigureText h109 = Figure(result.h109Level, 6);
  if (dc > 0) {
    ReportText(outfile, 2, "\n...and H109  observed significance level = %s",
               h109.text);
  } else {
    ReportText(outfile, 2, "\nH109  observed significance level = %s",
               h109.text);
    ReportText(outfile, 1,
               "\nNOTE: This level is actually useless because dc = 0."
               "\n===================================================="
               "\nExact calculations are impossible in this case."
               "\n====================================================");
  }

  switch (RangeOfH109Level(result.h109Level)) {
    case ResultRange::kNormal:
      ReportText(outfile, 1,
                 "\n\nThis result is in the NORMAL range (No warn/action.)");
      break;
    case ResultRange::kWarning:
      ReportText(outfile, 1,
                 "\n\nThis result is in the WARNING range (no action yet.)");
      break;
    case ResultRange::kAction:
      ReportText(outfile, 1,
                 "\n\nThis result is in the ACTION range..."
                 "\nSupplier data show significant (5%% level) downward bias.");
      break;
  }
}

void ReportThresholds(const ParameterSettings& settings, TestResult& result,
                      OutFile* outfile) {
  if (gComputeConverged) {
    ComputeConvergedRow(result.convergedExactRow, settings.dc > 0,
                        result.exactA, result.exactB, kExactDefault);
    ComputeConvergedRow(result.convergedH109Row, true, result.h109A,
                        result.h109B, kH109Default);
  }

  ComputeRow(result, settings.dc > 0, result.exactA, result.exactB,
             kExactDefault);
  std::memcpy(result.exactRow, result.thresholdRow, sizeof result.exactRow);
  const FigureText exactRow =
      RowText(gPrintConverged ? result.convergedExactRow : result.exactRow);
  // The heading says which inverse the table comes from when it is not the
  // fixed-budget search.
  const char* heading = gPrintConverged ? ", converged" : "";
  ReportText(outfile, 1,
             "\n\nThresholds%s"
             "\nfor ns/nc:   1%%       5%%      10%%      25%%      50%%"
             "\nEXACT: %s",
             heading, exactRow.text);

  ComputeRow(result, true, result.h109A, result.h109B, kH109Default);
  std::memcpy(result.h109Row, result.thresholdRow, sizeof result.h109Row);
  const FigureText h109Row =
      RowText(gPrintConverged ? result.convergedH109Row : result.h109Row);
  ReportText(outfile, 1, "\nH109 : %s", h109Row.text);
}
