// The report of one test. Each item is written to the console and then to the
// output file before the next is computed, so that the console shows every
// figure the moment it exists and the numerical routines' messages stand where
// the computation raised them.
#include "biastest/report.h"

#include "dialogue/textio.h"
#include "numeric/numeric.h"

const double ThresholdLevels[kThresholdColumns] = {0.01, 0.05, 0.10, 0.25,
                                                   0.50};

namespace {

// Range bounds on the H109 level, compared as the stored double.
const double kNormalAbove = 0.1;
const double kWarningAbove = 0.05;

// Table entries where no quantile above 0 was found; the H109 row's has one
// digit fewer.
const double kExactDefault = 9999.999;
const double kH109Default = 999.999;

// One threshold row: the quantile of each column's level and its ns/nc ratio.
// A q that is not above 0 (or not a number) leaves the row's default.
void ComputeRow(TestResult& result, bool search, double a, double b,
                double fallback) {
  for (int i = 0; i < kThresholdColumns; ++i) {
    double q = search ? BETAQ(ThresholdLevels[i], a, b) : 0;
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

  ConsoleText("\n\n\n\tBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc.",
              ns, nc, ds, dc);
  ConsoleText("\n\n\tThe observed sample size ratio of ns/nc = %7.3lf",
              result.ratio);
  OutfileText(outfile, "\n\n*****************\n");
  OutfileText(outfile, "\nBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc.",
              ns, nc, ds, dc);
  OutfileText(outfile, "\n\nThe observed sample size ratio of ns/nc = %7.3lf",
              result.ratio);

  result.exactB = static_cast<double>(ds) + 1;
  result.exactA = static_cast<double>(dc);
  if (dc > 0) {
    result.exactLevel = BETAI(result.exactA, result.exactB, result.p);
    ConsoleText("\n\t\t...has EXACT observed significance level = %6.3lf",
                result.exactLevel);
    OutfileText(outfile, "\n...has EXACT observed significance level = %6.3lf",
                result.exactLevel);
  }

  result.h109B = static_cast<double>(ds) + 0.5;
  result.h109A = static_cast<double>(dc) + 0.5;
  result.h109Level = BETAI(result.h109A, result.h109B, result.p);
  if (dc > 0) {
    ConsoleText("\n\t\t...and H109  observed significance level = %6.3lf",
                result.h109Level);
    OutfileText(outfile, "\n...and H109  observed significance level = %6.3lf",
                result.h109Level);
  } else {
    ConsoleText("\n\t\tH109  observed significance level = %6.3lf",
                result.h109Level);
    ConsoleText("\n\tNOTE: This level is actually useless because dc = 0.");
    ConsoleText("\n\t====================================================");
    ConsoleText("\n\tExact calculations are impossible in this case.");
    ConsoleText("\n\t====================================================");
    OutfileText(outfile, "\nH109  observed significance level = %6.3lf",
                result.h109Level);
    OutfileText(outfile, "\nNOTE: This level is actually useless because dc = 0.");
    OutfileText(outfile, "\n====================================================");
    OutfileText(outfile, "\nExact calculations are impossible in this case.");
    OutfileText(outfile, "\n====================================================");
  }

  if (result.h109Level > kNormalAbove) {
    ConsoleText("\n\n\tThis result is in the NORMAL range (No warn/action.)");
    OutfileText(outfile, "\n\nThis result is in the NORMAL range (No warn/action.)");
  } else if (result.h109Level > kWarningAbove) {
    ConsoleText("\n\n\tThis result is in the WARNING range (no action yet.)");
    OutfileText(outfile, "\n\nThis result is in the WARNING range (no action yet.)");
  } else {
    ConsoleText("\n\n\tThis result is in the ACTION range...");
    ConsoleText("\n\tSupplier data show significant (5%% level) downward bias.");
    OutfileText(outfile, "\n\nThis result is in the ACTION range...");
    OutfileText(outfile,
                "\nSupplier data show significant (5%% level) downward bias.");
  }
}

void ReportThresholds(const ParameterSettings& settings, TestResult& result,
                      OutFile* outfile) {
  const double* row = result.thresholdRow;

  ComputeRow(result, settings.dc > 0, result.exactA, result.exactB,
             kExactDefault);
  ConsoleText("\n\n\tThresholds");
  ConsoleText("\n\tfor ns/nc:   1%%       5%%      10%%      25%%      50%%");
  ConsoleText("\n\tEXACT: %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf", row[0], row[1],
              row[2], row[3], row[4]);
  OutfileText(outfile, "\n\nThresholds");
  OutfileText(outfile,
              "\nfor ns/nc:   1%%       5%%      10%%      25%%      50%%");
  OutfileText(outfile, "\nEXACT: %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf", row[0],
              row[1], row[2], row[3], row[4]);

  ComputeRow(result, true, result.h109A, result.h109B, kH109Default);
  ConsoleText("\n\tH109 : %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf", row[0], row[1],
              row[2], row[3], row[4]);
  OutfileText(outfile, "\nH109 : %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf", row[0],
              row[1], row[2], row[3], row[4]);
}
