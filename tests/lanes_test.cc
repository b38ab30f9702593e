// The threshold searches in lockstep (BETAQROWS) against the serial search
// they stand for (BETAQL, and BETAQPOINT for the point each search ends at):
// every quantile and point bit for bit, on every lane width
// this machine has, on shapes that take each way out of the search, and
// silent where the serial search would write a message, giving the row up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/numeric.h"

namespace {

std::vector<std::string> gLaneMessages;

void CollectLaneMessage(const char* text) { gLaneMessages.emplace_back(text); }

const double kReportLevels[] = {0.01, 0.05, 0.10, 0.25, 0.50};
const int kReportLevelCount = 5;

// The widths to run: each one this machine has, 1 (the same state machines,
// one point at a time) included.
std::vector<int> Widths() {
  std::vector<int> widths;
  for (int asked : {1, 2, 4, 8}) {
    if (BETAQLANESFOR(asked) == asked) widths.push_back(asked);
  }
  return widths;
}

bool SameBits(double expected, double actual) {
  return std::memcmp(&expected, &actual, sizeof expected) == 0;
}

// The rows searched in lockstep at width against BETAQL, level by level.
// searched: what each row's searched must be; a row given up has no
// quantiles to compare. Returns how many quantiles differ.
int CompareRows(const std::vector<BetaRowSearch>& shapes, const double* levels, int levelCount,
                int width, const std::vector<bool>& searched) {
  std::vector<BetaRowSearch> rows = shapes;
  const unsigned long messages = NumericMessageCount();
  BETAQROWS(levels, levelCount, rows.data(), static_cast<int>(rows.size()), width);
  EXPECT_EQ(messages, NumericMessageCount()) << "the lockstep search wrote a message";
  int differ = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double a = rows[r].a, b = rows[r].b;
    EXPECT_EQ(searched[r], rows[r].searched) << "a = " << a << ", b = " << b;
    if (!rows[r].searched) continue;
    for (int l = 0; l < levelCount; ++l) {
      const double serial = BETAQL(levels[l], a, b, BETALOGS(a, b));
      // The point each search ends at, as BETAQPOINT gives it (silent here,
      // as the lockstep search is), for the converged search to start from.
      const BetaPoint point = BETAQPOINT(levels[l], a, b, BETALOGS(a, b), false);
      const BetaPoint& lockstep = rows[r].points[l];
      if (SameBits(serial, rows[r].quantiles[l]) && SameBits(point.x, lockstep.x) &&
          SameBits(point.value, lockstep.value) && SameBits(point.logX, lockstep.logX) &&
          SameBits(point.log1mX, lockstep.log1mX) &&
          SameBits(point.logPrefactor, lockstep.logPrefactor)) {
        continue;
      }
      ++differ;
      ADD_FAILURE() << "a = " << a << ", b = " << b << ", level " << levels[l] << ": serial "
                    << serial << " (point " << point.x << ", " << point.value << "), lockstep "
                    << rows[r].quantiles[l] << " (point " << lockstep.x << ", " << lockstep.value
                    << ")";
    }
  }
  return differ;
}

BetaRowSearch Shapes(double a, double b) {
  return BetaRowSearch{a, b, BETALOGS(a, b), false, {}, {}};
}

class Lanes : public ::testing::Test {
 protected:
  void SetUp() override {
    gLaneMessages.clear();
    SetNumericMessageSink(CollectLaneMessage);
  }
  void TearDown() override { SetNumericMessageSink(nullptr); }
};

// A way out of the search, with the serial search's answer that shows the
// case takes it (NAN where the answer is not the point).
struct ExitCase {
  const char* name;
  double a, b;
  double level;
  double serialAnswer;
};

// The level at which the first upward walk point, 0.05, is an exact hit.
double HitAtFirstWalkPoint(double a, double b) { return BETAI(a, b, 0.05); }

TEST_F(Lanes, EveryWayOutOfTheSearchGivesTheSerialBits) {
  const ExitCase cases[] = {
      {"uniform shortcut", 1, 1, 0.25, 0.25},
      {"an exact hit in the walk", 2, 3, HitAtFirstWalkPoint(2, 3), 0.05},
      {"an upward walk that ends at 1", 200, 0.5, 0.01, NAN},
      {"a downward walk that ends at 0", 0.5, 200, 0.99, NAN},
      {"the start below TINY, the walk from 0", 0.5, 0.5, 0.05, NAN},
      {"a start above the level, no walk step above 0", 0.5, 0.5, 0.10, NAN},
      {"a level above 0.95, the walk from 1", 3, 1, 0.96, NAN},
      {"points above c: the fraction's upper-tail form", 10, 2, 0.5, NAN},
      {"the normal start at the mean", 0.5, 0.5, 0.5, NAN},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!std::isnan(c.serialAnswer)) {
      EXPECT_EQ(c.serialAnswer, BETAQL(c.level, c.a, c.b, BETALOGS(c.a, c.b)));
    }
    for (int width : Widths()) {
      SCOPED_TRACE("width " + std::to_string(width));
      const double levels[] = {c.level, 0.01, 0.5};
      EXPECT_EQ(0, CompareRows({Shapes(c.a, c.b)}, levels, 3, width, {true}));
    }
  }
  EXPECT_TRUE(gLaneMessages.empty());
}

// Rows whose fractions differ widely in length share the lanes; a row whose
// fraction would pass ITMAX steps is given up, silently, and the others in
// the same run are not.
struct RowsCase {
  const char* name;
  std::vector<BetaRowSearch> rows;
  std::vector<bool> searched;
};

TEST_F(Lanes, RowsShareTheLanesAndARowPastItmaxIsGivenUp) {
  const RowsCase cases[] = {
      {"fractions of very unequal lengths",
       {Shapes(3000, 2000.5), Shapes(0.5, 1.5), Shapes(1, 1), Shapes(150.5, 0.5)},
       {true, true, true, true}},
      {"a row past ITMAX beside rows that converge",
       {Shapes(0.5, 0.5), Shapes(50000.5, 50000.5), Shapes(20, 7)},
       {true, false, true}},
      {"past ITMAX alone", {Shapes(50000, 50001)}, {false}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int width : Widths()) {
      SCOPED_TRACE("width " + std::to_string(width));
      EXPECT_EQ(0, CompareRows(c.rows, kReportLevels, kReportLevelCount, width, c.searched));
    }
  }
  // Only the serial searches of the comparison wrote: the rows given up
  // are the ones whose serial search says "ITMAX".
  gLaneMessages.clear();
  BETAQL(0.5, 50000.5, 50000.5, BETALOGS(50000.5, 50000.5));
  EXPECT_FALSE(gLaneMessages.empty());
}

// Every row the report searches for ds 0 to 200 and dc 0 to 100, both rows
// of a test in one run as the report has them.
TEST_F(Lanes, EveryRowOfTheReportsGridGivesTheSerialBits) {
  for (int width : Widths()) {
    SCOPED_TRACE("width " + std::to_string(width));
    int differ = 0;
    for (int ds = 0; ds <= 200 && differ == 0; ++ds) {
      for (int dc = 0; dc <= 100 && differ == 0; ++dc) {
        std::vector<BetaRowSearch> rows;
        if (dc > 0) rows.push_back(Shapes(dc, ds + 1));
        rows.push_back(Shapes(dc + 0.5, ds + 0.5));
        differ += CompareRows(rows, kReportLevels, kReportLevelCount, width,
                              std::vector<bool>(rows.size(), true));
      }
    }
    EXPECT_EQ(0, differ);
  }
  EXPECT_TRUE(gLaneMessages.empty());
}

// Points of one curve evaluated side by side (BETAILQUIETPOINTS) against
// BETAILQUIET point by point: the same bits, and no message, for the ends of
// [0, 1], points outside it, fractions past ITMAX steps, and more points
// than one run of the lanes takes.
TEST_F(Lanes, PointsOfACurveGiveTheSerialBits) {
  struct PointsCase {
    const char* name;
    double a, b;
    std::vector<double> xs;
  };
  std::vector<double> many;
  for (int i = 0; i <= 200; ++i) many.push_back(1.0 / (std::pow(10.0, -4 + i * 0.04) + 1.0));
  const PointsCase cases[] = {
      {"a curve of 201 points", 22, 53, many},
      {"the ends and beyond", 3.5, 7.5, {0, 1, -0.25, 1.5, 0.5, NAN, 1e-300, 1 - 1e-16}},
      {"both tails of the fraction", 40, 2, {0.01, 0.3, 0.9, 0.95, 0.99, 0.999}},
      {"fractions past ITMAX beside short ones", 50000.5, 50000.5, {0.5, 0.4999, 1e-6, 0.7}},
      {"the uniform shapes", 1, 1, {0.125, 0.5, 0.875}},
  };
  for (const PointsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BetaLogs logs = BETALOGS(c.a, c.b);
    for (int width : Widths()) {
      SCOPED_TRACE("width " + std::to_string(width));
      std::vector<double> values(c.xs.size(), -7);
      gLaneMessages.clear();
      BETAILQUIETPOINTS(c.a, c.b, logs, c.xs.data(), values.data(), static_cast<int>(c.xs.size()),
                        width);
      EXPECT_TRUE(gLaneMessages.empty());
      for (std::size_t i = 0; i < c.xs.size(); ++i) {
        const double serial = BETAILQUIET(c.a, c.b, c.xs[i], logs);
        EXPECT_TRUE(SameBits(serial, values[i]))
            << "x = " << c.xs[i] << ": " << serial << " against " << values[i];
      }
    }
  }
}

// The width a setting gives, by the widest lanes of the machine.
struct SettingCase {
  const char* setting;  // nullptr: no setting
  int on8, on4, on2, on1;
};

TEST(LanesSetting, ASettingForcesTheWidestWidthAtOrBelowIt) {
  const SettingCase cases[] = {
      {nullptr, 8, 4, 2, 1}, {"", 8, 4, 2, 1},   {"1", 1, 1, 1, 1},   {"2", 2, 2, 2, 1},
      {"3", 2, 2, 2, 1},     {"4", 4, 4, 2, 1},  {"8", 8, 4, 2, 1},   {"16", 8, 4, 2, 1},
      {"0", 8, 4, 2, 1},     {"-2", 8, 4, 2, 1}, {"two", 8, 4, 2, 1}, {"4x", 8, 4, 2, 1},
  };
  const int widest = BETAQLANESFOR(0);
  for (const SettingCase& c : cases) {
    const int expected = widest == 8 ? c.on8 : widest == 4 ? c.on4 : widest == 2 ? c.on2 : c.on1;
    EXPECT_EQ(expected, BETAQLANESFROM(c.setting)) << (c.setting ? c.setting : "(none)");
  }
  EXPECT_EQ(BETAQLANESFROM(std::getenv("BIASCHK_LANES")), BETAQLANES());
}

// The widest lanes are the processor's: two on any x86-64 (one elsewhere),
// four with AVX2 and eight with AVX-512F, on Windows as elsewhere.
TEST(LanesSetting, TheWidestLanesAreThoseOfTheProcessor) {
  int expected = 1;
#if defined(__x86_64__) || defined(_M_X64)
  expected = 2;
  if (__builtin_cpu_supports("avx2")) expected = 4;
  if (__builtin_cpu_supports("avx512f")) expected = 8;
#endif
  EXPECT_EQ(expected, BETAQLANESFOR(0));
}

}  // namespace
