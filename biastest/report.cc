// The report of one test. Each item is written to the console and then to the
// output file before the next is computed, so that the console shows every
// figure the moment it exists and the numerical routines' messages stand where
// the computation raised them.
#include "biastest/report.h"

#include <cstddef>

#include "biastest/fixed.h"
#include "dialogue/textio.h"
#include "numeric/numeric.h"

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
  std::size_t len = 0;
  for (int i = 0; i < kThresholdColumns; ++i) {
    if (i > 0) figure.text[len++] = ' ';
    len += FixedText(figure.text + len, row[i], 8);
  }
  figure.text[len] = '\0';
  return figure;
}

// Range bounds on the H109 level, compared as the stored double.
const double kNormalAbove = 0.1;
const double kWarningAbove = 0.05;

// Table entries where no quantile above 0 was found; the H109 row's has one
// digit fewer.
const double kExactDefault = 9999.999;
const double kH109Default = 999.999;

// One threshold row: the quantile of each column's level and its ns/nc ratio.
// A q that is not above 0 (or not a number) leaves the row's default. The five
// searches share their shapes, so the log-gamma values that every point of
// every search needs are computed once for the row.
void ComputeRow(TestResult& result, bool search, double a, double b,
                double fallback) {
  const BetaLogs logs = search ? BETALOGS(a, b) : BetaLogs{0, 0, 0};
  for (int i = 0; i < kThresholdColumns; ++i) {
    double q = search ? BETAQL(ThresholdLevels[i], a, b, logs) : 0;
    result.quantileRow[i] = q;
    result.thresholdRow[i] = fallback;
    if (q > 0) result.thresholdRow[i] = (1 - q) / q;
  }
}

}  // namespace

void ReportLevels(const ParameterSettings& settings, TestResult& result,
                  OutFile* outfile) {
  const long ns = settings.ns, nc = settings.nc, ds = settings.ds,
             dc = settings.dc;
  result.ratio = static_cast<double>(ns) / static_cast<double>(nc);
  result.p = 1 / (result.ratio + 1);

  // Texts that follow one another with no computation between them are
  // written as one: every text costs a pass through the formatter, however
  // short it is.
  const FigureText ratio = Figure(result.ratio, 7);
  ConsoleText("\n\n\n\tBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\n\tThe observed sample size ratio of ns/nc = %s",
              ns, nc, ds, dc, ratio.text);
  OutfileText(outfile,
              "\n\n*****************\n"
              "\nBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\nThe observed sample size ratio of ns/nc = %s",
              ns, nc, ds, dc, ratio.text);

  result.exactB = static_cast<double>(ds) + 1;
  result.exactA = static_cast<double>(dc);
  if (dc > 0) {
    result.exactLevel = BETAI(result.exactA, result.exactB, result.p);
    const FigureText level = Figure(result.exactLevel, 6);
    ConsoleText("\n\t\t...has EXACT observed significance level = %s",
                level.text);
    OutfileText(outfile, "\n...has EXACT observed significance level = %s",
                level.text);
  }

  result.h109B = static_cast<double>(ds) + 0.5;
  result.h109A = static_cast<double>(dc) + 0.5;
  result.h109Level = BETAI(result.h109A, result.h109B, result.p);
  const FigureText h109 = Figure(result.h109Level, 6);
  if (dc > 0) {
    ConsoleText("\n\t\t...and H109  observed significance level = %s",
                h109.text);
    OutfileText(outfile, "\n...and H109  observed significance level = %s",
                h109.text);
  } else {
    ConsoleText("\n\t\tH109  observed significance level = %s"
                "\n\tNOTE: This level is actually useless because dc = 0."
                "\n\t===================================================="
                "\n\tExact calculations are impossible in this case."
                "\n\t====================================================",
                h109.text);
    OutfileText(outfile,
                "\nH109  observed significance level = %s"
                "\nNOTE: This level is actually useless because dc = 0."
                "\n===================================================="
                "\nExact calculations are impossible in this case."
                "\n====================================================",
                h109.text);
  }

  if (result.h109Level > kNormalAbove) {
    ConsoleText("\n\n\tThis result is in the NORMAL range (No warn/action.)");
    OutfileText(outfile, "\n\nThis result is in the NORMAL range (No warn/action.)");
  } else if (result.h109Level > kWarningAbove) {
    ConsoleText("\n\n\tThis result is in the WARNING range (no action yet.)");
    OutfileText(outfile, "\n\nThis result is in the WARNING range (no action yet.)");
  } else {
    ConsoleText("\n\n\tThis result is in the ACTION range..."
                "\n\tSupplier data show significant (5%% level) downward bias.");
    OutfileText(outfile,
                "\n\nThis result is in the ACTION range..."
                "\nSupplier data show significant (5%% level) downward bias.");
  }
}

void ReportThresholds(const ParameterSettings& settings, TestResult& result,
                      OutFile* outfile) {
  const double* row = result.thresholdRow;

  ComputeRow(result, settings.dc > 0, result.exactA, result.exactB,
             kExactDefault);
  const FigureText exactRow = RowText(row);
  ConsoleText("\n\n\tThresholds"
              "\n\tfor ns/nc:   1%%       5%%      10%%      25%%      50%%"
              "\n\tEXACT: %s",
              exactRow.text);
  OutfileText(outfile,
              "\n\nThresholds"
              "\nfor ns/nc:   1%%       5%%      10%%      25%%      50%%"
              "\nEXACT: %s",
              exactRow.text);

  ComputeRow(result, true, result.h109A, result.h109B, kH109Default);
  const FigureText h109Row = RowText(row);
  ConsoleText("\n\tH109 : %s", h109Row.text);
  OutfileText(outfile, "\nH109 : %s", h109Row.text);
}
