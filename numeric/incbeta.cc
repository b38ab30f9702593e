// INCBETA: the regularized incomplete beta to double's accuracy (see
// incbeta.h for the method).
#include "numeric/incbeta.h"

#include <cmath>

#include "numeric/binomprob.h"
#include "numeric/double_double.h"

namespace {

const double kTolerance = 1e-15;
const long kMostSteps = 10000000;

// The continued fraction F of the incomplete beta, I_x(a, b) =
// x^a y^b / (a B(a, b)) F, y = 1 - x, for x = x.hi + x.lo below about
// a/(a + b), in the even form of Didonato and Morris (ACM TOMS 708, 1992,
// BFRAC): its terms hold x and y = 1 - x only in products and in
// lambda = a - (a + b) x, so that nothing cancels when x lies near 1 (the
// plain form loses a digit for every digit of 1 - x) nor near the mean,
// lambda being taken from the exact product. Below (a + 1)/(a + b + 2),
// 1 + lambda > 0. By its three-term recurrence, rescaled each step, to a
// relative change of kTolerance; after kMostSteps, its last value.
double BetaFraction(double a, double b, DoublePair x) {
  const DoublePair p = PairProduct(a + b, x.hi);
  const double lambda = ((a - p.hi) - p.lo) - (a + b) * x.lo;
  const double y = (1 - x.hi) - x.lo;
  const double c = 1 + lambda, c0 = b / a, c1 = 1 + 1 / a, yp1 = y + 1;
  double n = 0, pn = 1, s = a + 1;
  double an = 0, bn = 1, anp1 = 1, bnp1 = c / c1;
  double r = c1 / c;
  for (long step = 1; step <= kMostSteps; ++step) {
    n += 1;
    double t = n / a;
    const double w = n * (b - n) * x.hi;
    double e = a / s;
    const double alpha = (pn * (pn + c0) * e * e) * (w * x.hi);
    e = (1 + t) / (c1 + t + t);
    const double beta = n + w / s + e * (c + n * yp1);
    pn = 1 + t;
    s += 2;
    t = alpha * an + beta * anp1;
    an = anp1;
    anp1 = t;
    t = alpha * bn + beta * bnp1;
    bn = bnp1;
    bnp1 = t;
    const double r0 = r;
    r = anp1 / bnp1;
    if (std::fabs(r - r0) <= kTolerance * r) break;
    an /= bnp1;
    bn /= bnp1;
    anp1 = r;
    bnp1 = 1;
  }
  return a * r;
}

}  // namespace

double INCBETA(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // The prefactor x^a y^b / (a B(a, b)) is y P(a), P(k) =
  // BINOMDENS(a + b - 1, k, x).
  const double n = a + b - 1;
  if (x < (a + 1) / (a + b + 2)) {
    return (1 - x) * BINOMDENS(n, a, x) * BetaFraction(a, b, DoublePair{x, 0});
  }
  // 1 - I_y(b, a), whose prefactor y^b x^a / (b B(a, b)) is x P(a - 1); y
  // = 1 - x as the exact pair.
  return 1 - x * BINOMDENS(n, a - 1, x) * BetaFraction(b, a, PairOneMinus(x));
}
