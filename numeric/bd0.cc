// BD0: the deviance x ln(x/m) + m - x (see bd0.h for the method).
#include "numeric/bd0.h"

#include <cmath>

#include "numeric/exp_log.h"

namespace {

// The series is taken for |v| below this, at most this many terms (each at
// most a quarter of the one before: 0.25^27 is below the last bit).
const double kSeriesReach = 0.5;
const int kMostSeriesTerms = 60;

}  // namespace

double BD0(double x, DoublePair m) {
  double s, e;
  TwoSum(x, -m.hi, s, e);
  const double u = s + (e - m.lo);  // x - m
  const double v = u / (x + m.hi);
  if (std::fabs(v) < kSeriesReach) {
    const double v2 = v * v;
    double term = 2 * x * v;
    double sum = 0;
    for (int j = 1; j < kMostSeriesTerms; ++j) {
      term *= v2;
      const double next = sum + term / (2 * j + 1);
      if (next == sum) break;
      sum = next;
    }
    return u * v + sum;
  }
  return x * (LOG(x / m.hi) - m.lo / m.hi) - u;
}
