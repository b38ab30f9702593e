// The kept threshold rows (interface in kept_rows.h).
#include "biastest/kept_rows.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "biastest/threshold_levels.h"

namespace {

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

// Allocates the tables at the first row kept; false when memory cannot be
// had, and then no row is kept.
bool HaveKeptRows() {
  if (gKeptRows != nullptr) return true;
  gKeptRows = static_cast<KeptRow(*)[kKeptWays]>(std::calloc(kFirstKeptSets, sizeof gKeptRows[0]));
  gKeptConvergedRows = static_cast<KeptConvergedRow(*)[kKeptWays]>(
      std::calloc(kFirstKeptSets, sizeof gKeptConvergedRows[0]));
  if (gKeptRows == nullptr || gKeptConvergedRows == nullptr) {
    std::free(gKeptRows);
    std::free(gKeptConvergedRows);
    gKeptRows = nullptr;
    gKeptConvergedRows = nullptr;
    return false;
  }
  return true;
}

// Where the row of shapes a, b is kept; false when it is not.
bool FindKeptRow(double a, double b, std::size_t* set, std::size_t* way) {
  const std::uint32_t halfA = HalfCount(a);
  const std::uint32_t halfB = HalfCount(b);
  if (halfA == 0 || halfB == 0 || gKeptRows == nullptr) return false;
  *set = KeptSet(halfA, halfB);
  for (*way = 0; *way < kKeptWays; ++*way) {
    const KeptRow& kept = gKeptRows[*set][*way];
    if (kept.halfA == halfA && kept.halfB == halfB) return true;
  }
  return false;
}

}  // namespace

bool TakeKeptRow(double a, double b, double* quantileRow, double* convergedRow) {
  std::size_t set = 0, way = 0;
  if (!FindKeptRow(a, b, &set, &way)) return false;
  const KeptRow& kept = gKeptRows[set][way];
  std::memcpy(quantileRow, kept.quantileRow, sizeof kept.quantileRow);
  if (convergedRow != nullptr) {
    std::memcpy(convergedRow, gKeptConvergedRows[set][way].quantileRow, sizeof kept.quantileRow);
  }
  MoveToFront(set, way, gKeptRowsConverged);
  return true;
}

bool IsKeptRow(double a, double b) {
  std::size_t set = 0, way = 0;
  return FindKeptRow(a, b, &set, &way);
}

void KeepRow(double a, double b, const double* quantileRow, const double* convergedRow) {
  const std::uint32_t halfA = HalfCount(a);
  const std::uint32_t halfB = HalfCount(b);
  if (halfA == 0 || halfB == 0 || !HaveKeptRows()) return;
  std::size_t set = KeptSet(halfA, halfB);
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
    std::memcpy(gKeptConvergedRows[set][0].quantileRow, convergedRow, sizeof kept.quantileRow);
  }
}

void ForgetRowsWithoutConverged() {
  if (gKeptRowsConverged) return;
  if (gKeptRows != nullptr) std::memset(gKeptRows, 0, gKeptSets * sizeof gKeptRows[0]);
  gKeptRowsConverged = true;
}
