// GAMMAQ: the upper regularized gamma Q(a, x) (see gammaq.h for the
// method).
#include "numeric/gammaq.h"

#include <cmath>

#include "numeric/bd0.h"
#include "numeric/double_double.h"
#include "numeric/exp_log.h"
#include "numeric/stirlerr.h"

namespace {

const double kTwoPi = 6.283185307179586;
const double kTolerance = 1e-15;
const double kTinyDivisor = 1e-300;
const long kMostSteps = 10000000;

// x^a e^-x / Gamma(a + 1), a > 0, x > 0.
double PoissonProbability(double a, double x) {
  return EXP(-STIRLERR(a) - BD0(a, DoublePair{x, 0})) / std::sqrt(kTwoPi * a);
}

}  // namespace

double GAMMAQ(double a, double x) {
  if (x <= 0) return 1;
  const double f = PoissonProbability(a, x);
  if (x < a + 1) {
    // P(a, x) = f (1 + x/(a + 1) + x^2/((a + 1)(a + 2)) + ...).
    double term = 1, sum = 1, lost = 0;
    for (long n = 1; n <= kMostSteps; ++n) {
      term *= x / (a + static_cast<double>(n));
      double e;
      TwoSum(sum, term, sum, e);
      lost += e;
      // The rest is below term ratio/(1 - ratio), ratio the next factor.
      const double ratio = x / (a + static_cast<double>(n + 1));
      if (term * ratio < (1 - ratio) * sum * kTolerance) break;
    }
    return 1 - f * (sum + lost);
  }
  // Q(a, x) = a f / (x + 1 - a - 1 (1 - a)/(x + 3 - a - 2 (2 - a)/(...))).
  double b = (x - a) + 1;  // x - a exact near the mean
  double c = 1 / kTinyDivisor;
  double d = 1 / b;
  double h = d;
  for (long i = 1; i <= kMostSteps; ++i) {
    const double di = static_cast<double>(i);
    const double an = -di * (di - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTinyDivisor) d = kTinyDivisor;
    c = b + an / c;
    if (std::fabs(c) < kTinyDivisor) c = kTinyDivisor;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kTolerance) break;
  }
  return a * f * h;
}
