// The fixed budget of BETAQ's search and the way it starts, shared by the
// serial search (betaq.cc) and the lockstep one (betaq_lanes.cc), which must
// take the same steps to the same bits.
#ifndef BIASCHK_NUMERIC_BETAQ_SEARCH_H_
#define BIASCHK_NUMERIC_BETAQ_SEARCH_H_

#include <cmath>

#include "numeric/numeric.h"

const double kSearchWalkStep = 0.05;
const double kSearchLowStart = 0.05;  // levels below start the walk at 0
const double kSearchHighStart = 0.95;  // levels above start the walk at 1
const int kSearchBisectionSteps = 6;
const int kSearchFalsePositionSteps = 6;

// Where a search for the alpha-quantile of Beta(a, b) starts: a walk up from
// 0, a walk down from 1, or the normal approximation's point x0, to be
// evaluated first. (The uniform shortcut, a = b = 1, comes before.)
enum class SearchStart { kUpFromZero, kDownFromOne, kAtNormalPoint };

inline SearchStart StartOfSearch(double alpha, double a, double b, double* x0) {
  if (alpha < kSearchLowStart) return SearchStart::kUpFromZero;
  if (alpha > kSearchHighStart) return SearchStart::kDownFromOne;
  double s = a + b;
  double sd = std::sqrt(a * b / ((s + 1) * s * s));
  *x0 = NORMQ(alpha) * sd + a / s;
  if (*x0 < TINY) return SearchStart::kUpFromZero;
  if (*x0 > 1 - TINY) return SearchStart::kDownFromOne;
  return SearchStart::kAtNormalPoint;
}

#endif  // BIASCHK_NUMERIC_BETAQ_SEARCH_H_
