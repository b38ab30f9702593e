// The rows of tests/summary_reference.inc (tools/make-summary-table): R's
// figures for the batch's summary.
#ifndef BIASCHK_TESTS_SUMMARY_REFERENCE_H_
#define BIASCHK_TESTS_SUMMARY_REFERENCE_H_

#include <cstdint>
#include <vector>

// A test's d* and chance of each criterion (action, warning, exact).
struct ChanceCase {
  std::int32_t ns, nc, ds, dc;
  std::int64_t d[3];  // d*, 0 for none
  double chance[3];
  double margin;  // how near the level at d* or d* - 1 lies to its bound
};

// P(S >= seen) of independent trials of these chances.
struct TailCase {
  std::vector<double> chances;
  std::int64_t seen;
  double tail;
};

// p.adjust(levels, "BH").
struct QCase {
  std::vector<double> levels;
  std::vector<double> q;
};

// The figures of the batch of every ChanceCase in turn.
struct BatchFigures {
  int tests, actions, warnings, actionsNoCount;
  int seen[2];  // ACTIONs, and WARNINGs or ACTIONs, with dc >= 1
  double expected[2];
  double tail[2];
  int reachable;
  std::vector<double> q;
};

#include "tests/summary_reference.inc"

#endif  // BIASCHK_TESTS_SUMMARY_REFERENCE_H_
