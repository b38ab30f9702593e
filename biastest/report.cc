// The report of one test. Each item is written to the console and then to the
// output file before the next is computed, so that the console shows every
// figure the moment it exists and the numerical routines' messages stand where
// the computation raised them.
#include "biastest/report.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "biastest/kept_rows.h"
#include "numeric/exp_log.h"
#include "numeric/numeric.h"
#include "text/textio.h"
#include "text/three_decimals.h"

const double ThresholdLevels[kThresholdColumns] = {0.01, 0.05, 0.10, 0.25, 0.50};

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

bool gComputeConverged = false;
bool gPrintConverged = false;

// The logarithms of the levels (all in the lower tail), taken once for the
// converged searches.
struct LevelLogTable {
  double of[kThresholdColumns];
};

const LevelLogTable& LevelLogs() {
  static const LevelLogTable table = [] {
    LevelLogTable t;
    for (int i = 0; i < kThresholdColumns; ++i) t.of[i] = LOG(ThresholdLevels[i]);
    return t;
  }();
  return table;
}

// Rows searched ahead in one lockstep run: a test's two rows, and with them
// the rows of the tests the input shows to come, so that the lanes have
// many searches to share rather than five or ten. Rows are independent of
// one another and silent in lockstep, and what is printed between them does
// not depend on any row searched ahead, so every row is the one its own turn
// would give. searched is false for a row given up in lockstep, which is
// then searched serially in its place, messages and all.
struct SearchedAhead {
  double a;
  double b;
  bool searched;
  double quantileRow[kThresholdColumns];
  BetaPoint points[kThresholdColumns];  // for the converged rows
};
// The current test's two rows and a lockstep run's worth besides.
const int kAheadRows = 2 + BETAQ_MOST_ROWS;
SearchedAhead gAhead[kAheadRows];
int gAheadCount = 0;

// The most tests to come that a test's search looks at.
const int kMostComing = BETAQ_MOST_ROWS;

const SearchedAhead* AheadRow(double a, double b) {
  for (int r = 0; r < gAheadCount; ++r) {
    if (gAhead[r].a == a && gAhead[r].b == b) return &gAhead[r];
  }
  return nullptr;
}

// The rows to search: a row of shapes a, b unless it is kept, searched
// ahead already, or listed.
void ListRow(BetaRowSearch* rows, int* count, double a, double b) {
  if (*count == BETAQ_MOST_ROWS || IsKeptRow(a, b) || AheadRow(a, b) != nullptr) return;
  for (int r = 0; r < *count; ++r) {
    if (rows[r].a == a && rows[r].b == b) return;
  }
  rows[(*count)++] = BetaRowSearch{a, b, BETALOGS(a, b), false, {}, {}};
}

// Searches ahead the rows of a test that are neither kept nor searched
// ahead already: the EXACT row when there is one (dc > 0), and the H109 row;
// with them, the rows of the tests expected next (seen from coming, asked
// only when this test has rows to search), as many as one lockstep run
// takes. Rows searched ahead earlier are kept while this test needs them.
void SearchAhead(const ParameterSettings& settings, double exactA, double exactB, double h109A,
                 double h109B, const ComingTestsSource* coming) {
  const bool exact = settings.dc > 0;
  BetaRowSearch rows[BETAQ_MOST_ROWS];
  int count = 0;
  if (exact) ListRow(rows, &count, exactA, exactB);
  ListRow(rows, &count, h109A, h109B);
  if (count == 0) return;
  ParameterSettings next[kMostComing];
  const int comingCount =
      coming != nullptr ? coming->see(coming->context, settings, next, kMostComing) : 0;
  for (int t = 0; t < comingCount && count < BETAQ_MOST_ROWS; ++t) {
    if (next[t].dc > 0) {
      ListRow(rows, &count, ExactShapeA(next[t].dc), ExactShapeB(next[t].ds));
    }
    ListRow(rows, &count, H109ShapeA(next[t].dc), H109ShapeB(next[t].ds));
  }
  BETAQROWS(ThresholdLevels, kThresholdColumns, rows, count, BETAQLANES());
  int kept = 0;
  for (int r = 0; r < gAheadCount; ++r) {
    const SearchedAhead& ahead = gAhead[r];
    if ((exact && ahead.a == exactA && ahead.b == exactB) ||
        (ahead.a == h109A && ahead.b == h109B)) {
      gAhead[kept++] = ahead;
    }
  }
  for (int r = 0; r < count; ++r) {
    SearchedAhead& ahead = gAhead[kept++];
    ahead.a = rows[r].a;
    ahead.b = rows[r].b;
    ahead.searched = rows[r].searched;
    std::memcpy(ahead.quantileRow, rows[r].quantiles, sizeof ahead.quantileRow);
    std::memcpy(ahead.points, rows[r].points, sizeof ahead.points);
  }
  gAheadCount = kept;
}

// The five quantiles of a row in lockstep, with the point each search ended
// at: searched ahead, or searched now alone. False where the lockstep search
// gave the row up.
bool SearchRowInLanes(double* quantileRow, BetaPoint* points, double a, double b,
                      const BetaLogs& logs) {
  if (const SearchedAhead* ahead = AheadRow(a, b)) {
    if (ahead->searched) {
      std::memcpy(quantileRow, ahead->quantileRow, sizeof ahead->quantileRow);
      std::memcpy(points, ahead->points, sizeof ahead->points);
    }
    return ahead->searched;
  }
  BetaRowSearch row{a, b, logs, false, {}, {}};
  BETAQROWS(ThresholdLevels, kThresholdColumns, &row, 1, BETAQLANES());
  if (row.searched) {
    std::memcpy(quantileRow, row.quantiles, kThresholdColumns * sizeof row.quantiles[0]);
    std::memcpy(points, row.points, kThresholdColumns * sizeof row.points[0]);
  }
  return row.searched;
}

// The five quantiles of one row of shapes a, b, searched or taken from a kept
// row, and with convergedRow the five converged ones, each carried on from
// its fixed-budget answer. A row whose search wrote a console message is not
// kept: the message must appear again, at the same place, each time a test
// needs that row. The searches share their shapes, so the log-gamma values
// that every point of every search needs are computed once for the row.
void SearchRow(double* quantileRow, double* convergedRow, double a, double b) {
  if (TakeKeptRow(a, b, quantileRow, convergedRow)) return;
  const unsigned long messages = NumericMessageCount();
  const BetaLogs logs = BETALOGS(a, b);
  // The fixed-budget searches run in lockstep where the machine has lanes;
  // the converged quantiles are carried on from each search's last point,
  // one after another. The lockstep searches are silent and the carrying on
  // writes nothing, so the console is as the serial order leaves it.
  BetaPoint points[kThresholdColumns];
  const bool inLanes = BETAQLANES() > 1 && SearchRowInLanes(quantileRow, points, a, b, logs);
  for (int i = 0; i < kThresholdColumns && inLanes && convergedRow != nullptr; ++i) {
    convergedRow[i] = BETAINVTAIL(ThresholdLevels[i], LevelLogs().of[i], a, b, logs, points[i]);
  }
  for (int i = 0; i < kThresholdColumns && !inLanes; ++i) {
    const double level = ThresholdLevels[i];
    if (convergedRow != nullptr) {
      const BetaPoint answer = BETAQPOINT(level, a, b, logs, true);
      quantileRow[i] = answer.x;
      convergedRow[i] = BETAINVTAIL(level, LevelLogs().of[i], a, b, logs, answer);
    } else {
      quantileRow[i] = BETAQL(level, a, b, logs);
    }
  }
  if (NumericMessageCount() == messages) KeepRow(a, b, quantileRow, convergedRow);
}

// An entry of a row: the ns/nc ratio of quantile q, or the row's default
// where q is not above 0 (or not a number).
double Entry(double q, double fallback) { return q > 0 ? (1 - q) / q : fallback; }

// One threshold row: the quantile of each column's level and its ns/nc ratio,
// and with convergedRow (only when the converged rows are computed) the
// row's converged thresholds.
void ComputeRow(TestResult& result, bool search, double a, double b, double fallback,
                double* convergedRow, double* convergedQuantiles) {
  for (int i = 0; i < kThresholdColumns; ++i) convergedQuantiles[i] = 0;
  if (search) {
    SearchRow(result.quantileRow, convergedRow != nullptr ? convergedQuantiles : nullptr, a, b);
  } else {
    for (double& q : result.quantileRow) q = 0;
  }
  for (int i = 0; i < kThresholdColumns; ++i) {
    result.thresholdRow[i] = Entry(result.quantileRow[i], fallback);
    if (convergedRow != nullptr) {
      convergedRow[i] = Entry(convergedQuantiles[i], fallback);
    }
  }
}

}  // namespace

ResultRange RangeOfH109Level(double h109Level) {
  if (h109Level > kNormalAbove) return ResultRange::kNormal;
  if (h109Level > kWarningAbove) return ResultRange::kWarning;
  return ResultRange::kAction;
}

void SetConvergedThresholds(bool compute, bool print) {
  gComputeConverged = compute || print;
  gPrintConverged = print;
  // Rows kept without their converged quantiles cannot serve now.
  if (gComputeConverged) ForgetRowsWithoutConverged();
}

void ReportLevels(const ParameterSettings& settings, TestResult& result, OutFile* outfile) {
  const long ns = settings.ns, nc = settings.nc, ds = settings.ds, dc = settings.dc;
  result.ratio = SampleRatio(ns, nc);
  result.p = LevelPoint(result.ratio);

  // The results header is the one item whose two forms differ by more than
  // their tabs: the output file separates its tests by a line of asterisks,
  // the console by an empty line. Texts that follow one another with no
  // computation between them are written as one: every text costs a pass
  // through the formatter, however short it is.
  const FigureText ratio = Figure(result.ratio, 7);
  ReportForms(outfile,
              "\n\n*****************\n"
              "\nBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\nThe observed sample size ratio of ns/nc = %s",
              "\n\n\n\tBiasChk results for %ld=ns, %ld=nc, %ld=ds, and %ld=dc."
              "\n\n\tThe observed sample size ratio of ns/nc = %s",
              ns, nc, ds, dc, ratio.text);

  // The level lines stand two tabs in on the console, the lines after them
  // one.
  result.exactB = ExactShapeB(ds);
  result.exactA = ExactShapeA(dc);
  if (dc > 0) {
    result.exactLevel = BETAI(result.exactA, result.exactB, result.p);
    const FigureText level = Figure(result.exactLevel, 6);
    ReportText(outfile, 2, "\n...has EXACT observed significance level = %s", level.text);
  }

  result.h109B = H109ShapeB(ds);
  result.h109A = H109ShapeA(dc);
  result.h109Level = BETAI(result.h109A, result.h109B, result.p);
  const FigureText h109 = Figure(result.h109Level, 6);
  if (dc > 0) {
    ReportText(outfile, 2, "\n...and H109  observed significance level = %s", h109.text);
  } else {
    ReportText(outfile, 2, "\nH109  observed significance level = %s", h109.text);
    ReportText(outfile, 1,
               "\nNOTE: This level is actually useless because dc = 0."
               "\n===================================================="
               "\nExact calculations are impossible in this case."
               "\n====================================================");
  }

  switch (RangeOfH109Level(result.h109Level)) {
    case ResultRange::kNormal:
      ReportText(outfile, 1, "\n\nThis result is in the NORMAL range (No warn/action.)");
      break;
    case ResultRange::kWarning:
      ReportText(outfile, 1, "\n\nThis result is in the WARNING range (no action yet.)");
      break;
    case ResultRange::kAction:
      ReportText(outfile, 1,
                 "\n\nThis result is in the ACTION range..."
                 "\nSupplier data show significant (5%% level) downward bias.");
      break;
  }
}

void ReportThresholds(const ParameterSettings& settings, TestResult& result, OutFile* outfile,
                      const ComingTestsSource* coming) {
  result.convergedComputed = gComputeConverged;
  if (BETAQLANES() > 1) {
    SearchAhead(settings, result.exactA, result.exactB, result.h109A, result.h109B, coming);
  }
  ComputeRow(result, settings.dc > 0, result.exactA, result.exactB, kExactRowDefault,
             gComputeConverged ? result.convergedExactRow : nullptr,
             result.convergedExactQuantiles);
  std::memcpy(result.exactRow, result.thresholdRow, sizeof result.exactRow);
  const FigureText exactRow = RowText(gPrintConverged ? result.convergedExactRow : result.exactRow);
  // The heading says which inverse the table comes from when it is not the
  // fixed-budget search.
  const char* heading = gPrintConverged ? ", converged" : "";
  ReportText(outfile, 1,
             "\n\nThresholds%s"
             "\nfor ns/nc:   1%%       5%%      10%%      25%%      50%%"
             "\nEXACT: %s",
             heading, exactRow.text);

  ComputeRow(result, true, result.h109A, result.h109B, kH109RowDefault,
             gComputeConverged ? result.convergedH109Row : nullptr, result.convergedH109Quantiles);
  std::memcpy(result.h109Row, result.thresholdRow, sizeof result.h109Row);
  const FigureText h109Row = RowText(gPrintConverged ? result.convergedH109Row : result.h109Row);
  ReportText(outfile, 1, "\nH109 : %s", h109Row.text);
}
