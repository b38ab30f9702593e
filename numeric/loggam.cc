// LOGGAM: ln Gamma(v) for v > 0.
//
// Lanczos' series with six terms and shift 5.5, in the form of Numerical
// Recipes' GAMMLN. Absolute error below 3e-10 for 0.5 <= v <= 10000; the
// callers here never pass less than 0.5. The scale factor 2.50662827465 is the
// published constant, slightly off sqrt(2 pi) = 2.506628274631; it is kept so
// that every figure printed matches the tool's reference values.

#include "numeric/exp_log.h"
#include "numeric/numeric.h"

namespace {

const double kSeries[6] = {76.18009173,  -86.50532033,  24.01409822,
                           -1.231739516, 0.00120858003, -5.36382e-06};
const double kShift = 5.5;
const double kHalf = 0.5;
const double kScale = 2.50662827465;

}  // namespace

double LOGGAM(double v) {
  double y = v - 1;
  double t = y + kShift;
  t = t - (y + kHalf) * LOG(t);
  double s = 1;
  for (double c : kSeries) {
    y = y + 1;
    s = s + c / y;
  }
  return -t + LOG(kScale * s);
}
