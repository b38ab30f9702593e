// The report of one test. Each item is written to the console and then to the
// output file before the next is computed, so that the console shows every
// figure the moment it exists and the numerical routines' messages stand where
// the computation raised them.
#include "biastest/report.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numeric/exp_log.h"
#include "numeric/numeric.h"
#include "text/textio.h"
#include "text/three_decimals.h"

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

// Table entries where no quantile above 0 was found; the H109 row's has one
// digit fewer.
const double kExactDefault = 9999.999;
const double kH109Default = 999.999;

bool gComputeConverged = false;
bool gPrintConverged = false;

// Threshold rows already searched, for reuse. A row depends on its two shapes
// alone, and a batch repeats them (nonconformance counts are small numbers),
// so a kept row stands for a new search: the same five quantiles, bit for
// bit, and the five converged ones when those are computed. Sets of four,
// where a new row takes the place of the one used longest ago: that keeps
// the pairs that recur most, in a batch with many pairs as in one with few.
// The table starts small and doubles its sets each time an eighth as many
// rows have given way as it has sets, up to a bound, so that a long batch
// keeps the rows it will need again and a short one touches little memory.
//
// A row is keyed by its shapes counted in halves: the shapes of a test are
// whole or half numbers from 0.5 to 2000000001, so twice each is a whole
// number below 2^32. 0 marks an empty slot (and a shape that is not such a
// number, whose row is not kept).
struct KeptRow {
  std::uint32_t halfA;
  std::uint32_t halfB;
  double quantileRow[kThresholdColumns];
};
struct KeptConvergedRow {
  double quantileRow[kThresholdColumns];
};

// At first 64 sets, 256 rows of 48 bytes and their converged quantiles
// beside, 22 KiB, so that a short run touches next to nothing; at most 32768
// sets, 6 MiB and 5 MiB more for the converged quantiles. They are allocated
// at the first row kept and made larger as they grow, so that a run takes
// only the memory of the sets it has grown to: a 10,000-test batch grows to
// 8192 sets (+1.5 MiB measured, +2.6 MiB with --csv). The same number of
// rows whether or not the converged rows are computed, so that a run that
// asks for them reuses as much; pages of the second table are touched only
// by such a run.
const std::size_t kKeptWays = 4;
const std::size_t kFirstKeptSets = 64;
const std::size_t kMostKeptSets = 32768;
KeptRow (*gKeptRows)[kKeptWays] = nullptr;
KeptConvergedRow (*gKeptConvergedRows)[kKeptWays] = nullptr;
std::size_t gKeptSets = kFirstKeptSets;
// Rows that gave way since the table last grew.
std::size_t gGivenWay = 0;
// Whether every kept row carries its converged quantiles (an empty table
// does).
bool gKeptRowsConverged = true;

std::uint32_t HalfCount(double shape) {
  const double twice = shape * 2;
  if (!(twice >= 1 && twice < 4294967296.0) || twice != std::floor(twice)) {
    return 0;
  }
  return static_cast<std::uint32_t>(twice);
}

// The set of a pair of shapes: their halves mixed so that the small whole
// and half numbers of everyday shapes spread over every set.
std::size_t KeptSet(std::uint32_t halfA, std::uint32_t halfB) {
  std::uint64_t h = (std::uint64_t{halfA} << 32 | halfB) * 0x9E3779B97F4A7C15u;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 32;
  return static_cast<std::size_t>(((h & 0xFFFFFFFFu) * gKeptSets) >> 32);
}

// Doubles the sets: with the set taken from the top bits of the mixed key,
// the rows of set s belong to 2s or 2s + 1, each kept in its order of use.
// Done from the top set down, so that no set is written before its rows
// have moved.
void GrowKeptRows() {
  const std::size_t sets = gKeptSets;
  // Where memory cannot be had, the table stays as it is.
  void* rows = std::realloc(gKeptRows, 2 * sets * sizeof gKeptRows[0]);
  if (rows == nullptr) return;
  gKeptRows = static_cast<KeptRow(*)[kKeptWays]>(rows);
  void* convergedRows = std::realloc(gKeptConvergedRows, 2 * sets * sizeof gKeptConvergedRows[0]);
  if (convergedRows == nullptr) return;
  gKeptConvergedRows = static_cast<KeptConvergedRow(*)[kKeptWays]>(convergedRows);
  gKeptSets = 2 * sets;
  for (std::size_t s = sets; s-- > 0;) {
    KeptRow rows[kKeptWays];
    KeptConvergedRow convergedRows[kKeptWays];
    std::memcpy(rows, gKeptRows[s], sizeof rows);
    if (gKeptRowsConverged) std::memcpy(convergedRows, gKeptConvergedRows[s], sizeof convergedRows);
    std::size_t filled[2] = {0, 0};
    std::memset(gKeptRows[2 * s], 0, 2 * sizeof gKeptRows[0]);
    for (std::size_t way = 0; way < kKeptWays; ++way) {
      if (rows[way].halfA == 0) continue;
      const std::size_t to = KeptSet(rows[way].halfA, rows[way].halfB);
      const std::size_t at = filled[to - 2 * s]++;
      gKeptRows[to][at] = rows[way];
      if (gKeptRowsConverged) gKeptConvergedRows[to][at] = convergedRows[way];
    }
  }
  gGivenWay = 0;
}

// Slot way of a set to the front, the ones before it one place back: the
// set stays in order of use. The converged quantiles move along while the
// kept rows carry them.
void MoveToFront(std::size_t set, std::size_t way, bool converged) {
  if (way == 0) return;
  const KeptRow row = gKeptRows[set][way];
  std::memmove(&gKeptRows[set][1], &gKeptRows[set][0], way * sizeof row);
  gKeptRows[set][0] = row;
  if (converged) {
    const KeptConvergedRow convergedRow = gKeptConvergedRows[set][way];
    std::memmove(&gKeptConvergedRows[set][1], &gKeptConvergedRows[set][0],
                 way * sizeof convergedRow);
    gKeptConvergedRows[set][0] = convergedRow;
  }
}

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

// Whether the row of shapes a, b is kept; the order of use stays as it is.
bool IsKept(double a, double b) {
  const std::uint32_t halfA = HalfCount(a);
  const std::uint32_t halfB = HalfCount(b);
  if (halfA == 0 || halfB == 0 || gKeptRows == nullptr) return false;
  const std::size_t set = KeptSet(halfA, halfB);
  for (std::size_t way = 0; way < kKeptWays; ++way) {
    if (gKeptRows[set][way].halfA == halfA && gKeptRows[set][way].halfB == halfB) return true;
  }
  return false;
}

// The rows of a test searched ahead, both in one lockstep run, so that the
// lanes have ten searches to share rather than five: a test's two rows are
// independent of each other and silent in lockstep, and what is printed
// between them (the heading and the EXACT row) does not depend on the H109
// row. searched is false for a row given up in lockstep, which is then
// searched serially in its place, messages and all.
struct SearchedAhead {
  double a;
  double b;
  bool searched;
  double quantileRow[kThresholdColumns];
  BetaPoint points[kThresholdColumns];  // for the converged rows
};
const int kAheadRows = 2;
SearchedAhead gAhead[kAheadRows];
int gAheadCount = 0;

// Searches ahead the rows of a test that are not kept: the EXACT row when
// there is one (exact), and the H109 row.
void SearchAhead(bool exact, double exactA, double exactB, double h109A, double h109B) {
  gAheadCount = 0;
  BetaRowSearch rows[kAheadRows];
  int count = 0;
  if (exact && !IsKept(exactA, exactB)) {
    rows[count++] = BetaRowSearch{exactA, exactB, BETALOGS(exactA, exactB), false, {}, {}};
  }
  if (!IsKept(h109A, h109B)) {
    rows[count++] = BetaRowSearch{h109A, h109B, BETALOGS(h109A, h109B), false, {}, {}};
  }
  if (count == 0) return;
  BETAQROWS(ThresholdLevels, kThresholdColumns, rows, count, BETAQLANES());
  for (int r = 0; r < count; ++r) {
    SearchedAhead& ahead = gAhead[r];
    ahead.a = rows[r].a;
    ahead.b = rows[r].b;
    ahead.searched = rows[r].searched;
    std::memcpy(ahead.quantileRow, rows[r].quantiles, sizeof ahead.quantileRow);
    std::memcpy(ahead.points, rows[r].points, sizeof ahead.points);
  }
  gAheadCount = count;
}

// The five quantiles of a row in lockstep, with the point each search ended
// at: searched ahead, or searched now alone. False where the lockstep search
// gave the row up.
bool SearchRowInLanes(double* quantileRow, BetaPoint* points, double a, double b,
                      const BetaLogs& logs) {
  for (int r = 0; r < gAheadCount; ++r) {
    const SearchedAhead& ahead = gAhead[r];
    if (!(ahead.a == a && ahead.b == b)) continue;
    if (ahead.searched) {
      std::memcpy(quantileRow, ahead.quantileRow, sizeof ahead.quantileRow);
      std::memcpy(points, ahead.points, sizeof ahead.points);
    }
    return ahead.searched;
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
  const std::uint32_t halfA = HalfCount(a);
  const std::uint32_t halfB = HalfCount(b);
  bool keep = halfA != 0 && halfB != 0;
  if (keep && gKeptRows == nullptr) {
    gKeptRows = static_cast<KeptRow(*)[kKeptWays]>(
        std::calloc(kFirstKeptSets, sizeof gKeptRows[0]));
    gKeptConvergedRows = static_cast<KeptConvergedRow(*)[kKeptWays]>(
        std::calloc(kFirstKeptSets, sizeof gKeptConvergedRows[0]));
    if (gKeptRows == nullptr || gKeptConvergedRows == nullptr) {
      std::free(gKeptRows);
      std::free(gKeptConvergedRows);
      gKeptRows = nullptr;
      gKeptConvergedRows = nullptr;
    }
  }
  keep = keep && gKeptRows != nullptr;
  std::size_t set = keep ? KeptSet(halfA, halfB) : 0;
  if (keep) {
    for (std::size_t way = 0; way < kKeptWays; ++way) {
      const KeptRow& kept = gKeptRows[set][way];
      if (kept.halfA != halfA || kept.halfB != halfB) continue;
      std::memcpy(quantileRow, kept.quantileRow, sizeof kept.quantileRow);
      if (convergedRow != nullptr) {
        std::memcpy(convergedRow, gKeptConvergedRows[set][way].quantileRow,
                    sizeof kept.quantileRow);
      }
      MoveToFront(set, way, gKeptRowsConverged);
      return;
    }
  }
  const unsigned long messages = NumericMessageCount();
  const BetaLogs logs = BETALOGS(a, b);
  // The fixed-budget searches run in lockstep where the machine has lanes;
  // the converged quantiles are carried on from each search's last point,
  // one after another. The lockstep searches are silent and the carrying on
  // writes nothing, so the console is as the serial order leaves it.
  BetaPoint points[kThresholdColumns];
  const bool inLanes = BETAQLANES() > 1 && SearchRowInLanes(quantileRow, points, a, b, logs);
  for (int i = 0; i < kThresholdColumns && inLanes && convergedRow != nullptr; ++i) {
    convergedRow[i] =
        BETAINVTAIL(ThresholdLevels[i], LevelLogs().of[i], a, b, logs, points[i]);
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
  if (!keep || NumericMessageCount() != messages) return;
  if (convergedRow == nullptr) gKeptRowsConverged = false;
  // The last slot of the set gives way. Once an eighth as many rows have
  // given way as there are sets, the table grows, and the row goes to its
  // set in the larger table.
  if (gKeptRows[set][kKeptWays - 1].halfA != 0 && ++gGivenWay >= gKeptSets / 8 &&
      gKeptSets < kMostKeptSets) {
    GrowKeptRows();
    set = KeptSet(halfA, halfB);
  }
  MoveToFront(set, kKeptWays - 1, gKeptRowsConverged);
  KeptRow& kept = gKeptRows[set][0];
  kept.halfA = halfA;
  kept.halfB = halfB;
  std::memcpy(kept.quantileRow, quantileRow, sizeof kept.quantileRow);
  if (convergedRow != nullptr) {
    std::memcpy(gKeptConvergedRows[set][0].quantileRow, convergedRow,
                sizeof kept.quantileRow);
  }
}

// An entry of a row: the ns/nc ratio of quantile q, or the row's default
// where q is not above 0 (or not a number).
double Entry(double q, double fallback) { return q > 0 ? (1 - q) / q : fallback; }

// One threshold row: the quantile of each column's level and its ns/nc ratio,
// and with convergedRow (only when the converged rows are computed) the
// row's converged thresholds.
void ComputeRow(TestResult& result, bool search, double a, double b,
                double fallback, double* convergedRow, double* convergedQuantiles) {
  for (int i = 0; i < kThresholdColumns; ++i) convergedQuantiles[i] = 0;
  if (search) {
    SearchRow(result.quantileRow,
              convergedRow != nullptr ? convergedQuantiles : nullptr, a, b);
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
  if (gComputeConverged && !gKeptRowsConverged) {
    if (gKeptRows != nullptr) std::memset(gKeptRows, 0, gKeptSets * sizeof gKeptRows[0]);
    gKeptRowsConverged = true;
  }
}

void ReportLevels(const ParameterSettings& settings, TestResult& result,
                  OutFile* outfile) {
  const long ns = settings.ns, nc = settings.nc, ds = settings.ds,
             dc = settings.dc;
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
    ReportText(outfile, 2, "\n...has EXACT observed significance level = %s",
               level.text);
  }

  result.h109B = H109ShapeB(ds);
  result.h109A = H109ShapeA(dc);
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
  result.convergedComputed = gComputeConverged;
  if (BETAQLANES() > 1) {
    SearchAhead(settings.dc > 0, result.exactA, result.exactB, result.h109A, result.h109B);
  }
  ComputeRow(result, settings.dc > 0, result.exactA, result.exactB,
             kExactDefault,
             gComputeConverged ? result.convergedExactRow : nullptr,
             result.convergedExactQuantiles);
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

  ComputeRow(result, true, result.h109A, result.h109B, kH109Default,
             gComputeConverged ? result.convergedH109Row : nullptr,
             result.convergedH109Quantiles);
  std::memcpy(result.h109Row, result.thresholdRow, sizeof result.h109Row);
  const FigureText h109Row =
      RowText(gPrintConverged ? result.convergedH109Row : result.h109Row);
  ReportText(outfile, 1, "\nH109 : %s", h109Row.text);
  gAheadCount = 0;
}
