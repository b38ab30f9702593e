// The kept threshold rows: a row is found again only for its own shapes,
// with the figures it was kept with, and a batch of more distinct rows than
// the table can grow to keeps the most recent ones.
#include <gtest/gtest.h>

#include <cstring>

#include "biastest/kept_rows.h"
#include "biastest/threshold_levels.h"

namespace {

// Shapes far above those of the other tests (which share the table), so
// that their rows never stand for one another; whole and half numbers, as a
// test's shapes are.
double ShapeA(long i) { return 3000000.0 + static_cast<double>(i % 1000) * 0.5; }
double ShapeB(long i) { return 5000000.0 + static_cast<double>(i / 1000); }

// Figures that tell each row apart.
void RowOf(long i, double* row, double* converged) {
  for (int c = 0; c < kThresholdColumns; ++c) {
    row[c] = static_cast<double>(i) + c / 8.0;
    converged[c] = -row[c];
  }
}

TEST(KeptRows, MoreRowsThanTheTableHoldsKeepTheRecentOnesAndNeverAnother) {
  // The table grows to 32768 sets of four: 131,072 rows.
  const long kRows = 200000;
  for (long i = 0; i < kRows; ++i) {
    double row[kThresholdColumns], converged[kThresholdColumns];
    RowOf(i, row, converged);
    KeepRow(ShapeA(i), ShapeB(i), row, converged);
  }
  long found = 0;
  long differ = 0;
  for (long i = kRows; i-- > 0;) {
    double row[kThresholdColumns], converged[kThresholdColumns];
    double want[kThresholdColumns], wantConverged[kThresholdColumns];
    RowOf(i, want, wantConverged);
    if (!IsKeptRow(ShapeA(i), ShapeB(i))) {
      // The newest rows are always there: none gave way to an older one.
      if (i >= kRows - 4) ADD_FAILURE() << "row " << i << " of the last four is not kept";
      continue;
    }
    ASSERT_TRUE(TakeKeptRow(ShapeA(i), ShapeB(i), row, converged));
    ++found;
    if (std::memcmp(want, row, sizeof row) != 0 ||
        std::memcmp(wantConverged, converged, sizeof converged) != 0) {
      ++differ;
    }
  }
  EXPECT_EQ(0, differ);
  EXPECT_GT(found, 0);
  EXPECT_LE(found, 131072);  // what the table can hold at its largest
  // A row never kept is not found.
  double row[kThresholdColumns];
  EXPECT_FALSE(TakeKeptRow(ShapeA(0) + 0.25, ShapeB(0), row, nullptr));
  EXPECT_FALSE(TakeKeptRow(ShapeA(0), ShapeB(kRows) + 1000, row, nullptr));
}

// Shapes that are not whole or half numbers are never kept.
TEST(KeptRows, ShapesThatAreNotHalfNumbersAreNotKept) {
  double row[kThresholdColumns] = {1, 2, 3, 4, 5};
  KeepRow(3.25, 4, row, row);
  EXPECT_FALSE(IsKeptRow(3.25, 4));
  KeepRow(0.0, 4, row, row);
  EXPECT_FALSE(IsKeptRow(0.0, 4));
}

}  // namespace
