// NORMQ: lower-tail quantile of the standard normal distribution.
//
// Rational approximation of Abramowitz and Stegun, formula 26.2.23, for the
// upper tail, mirrored to the lower one. Absolute error below 4.5e-4 over
// (0, 1). Outside the open interval, and at the centre (where the formula
// alone gives about -1e-7), the result is exactly 0.
#include <cmath>

#include "numeric/exp_log.h"
#include "numeric/numeric.h"

namespace {

const double kNum0 = 2.515517;
const double kNum1 = 0.802853;
const double kNum2 = 0.010328;
const double kDen1 = 1.432788;
const double kDen2 = 0.189269;
const double kDen3 = 0.001308;

}  // namespace

double NORMQ(double p) {
  if (p <= 0) return 0;
  if (p == 0.5) return 0;
  if (p >= 1) return 0;
  double q = p > 0.5 ? 1 - p : p;
  double t = std::sqrt(LOG(q) * -2.0);
  double num = (kNum2 * t + kNum1) * t + kNum0;
  double den = ((kDen3 * t + kDen2) * t + kDen1) * t + 1;
  double x = t - num / den;
  if (p < 0.5) return x * -1.0;
  return x;
}
