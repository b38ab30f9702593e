// R's brute force for a plan curve written in stretches
// (tools/make-curve-table): a sample of its stretches, each with d* at its
// ends and the lowest and highest power in it.
#ifndef BIASCHK_TESTS_CURVE_REFERENCE_H_
#define BIASCHK_TESTS_CURVE_REFERENCE_H_

namespace {

struct CurveReferenceCell {
  long long dFrom;
  long long dTo;
  double low;
  double high;
  double margin;  // of the level closest to its bound in the stretch
};

struct CurveReferenceRow {
  long long ncFrom;
  long long ncTo;
  CurveReferenceCell cells[3];
};

#include "tests/curve_reference.inc"

}  // namespace

#endif  // BIASCHK_TESTS_CURVE_REFERENCE_H_
