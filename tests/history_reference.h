// R's whole convolutions for supplier histories (tools/make-history-table):
// each reference's lots and its figures.
#ifndef BIASCHK_TESTS_HISTORY_REFERENCE_H_
#define BIASCHK_TESTS_HISTORY_REFERENCE_H_

#include <vector>

#include "history/history.h"

namespace {

struct Reference {
  const char* name;
  std::vector<HistoryLot> lots;
  double expected, exact, midp, ratio;
  double exactLower[kHistoryBounds];
  double midpLower[kHistoryBounds];
  double g2;
  long long df;
  double homogeneityLevel;  // not a number where R did not enumerate
  long long worstLot;
};

const Reference kReferences[] = {
#include "tests/history_reference.inc"
};

}  // namespace

#endif  // BIASCHK_TESTS_HISTORY_REFERENCE_H_
