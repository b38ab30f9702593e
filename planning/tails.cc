// The binomial and gamma tails of a plan (see tails.h for the method).
#include "planning/tails.h"

#include <cmath>

#include "numeric/double_double.h"
#include "numeric/exp_log.h"

namespace {

const double kTwoPi = 6.283185307179586;
const double kTolerance = 1e-15;
const double kTinyDivisor = 1e-300;
const long kMostSteps = 10000000;
// The deviance's series is taken for |v| below this, at most this many
// terms (each at most a quarter of the one before: 0.25^27 is below the
// last bit).
const double kSeriesReach = 0.5;
const int kMostSeriesTerms = 60;

// ln Gamma(v + 1) - (v + 1/2) ln v + v - ln(2 pi)/2 at v = 0.5, 1, ..., 15
// (computed with mpmath at 40 digits, rounded to double).
const double kStirlingHalves[30] = {
    0.15342640972002736,   0.08106146679532726,  0.05481412105191765,  0.0413406959554093,
    0.03316287351993629,   0.02767792568499834,  0.023746163656297496, 0.020790672103765093,
    0.018488450532673187,  0.016644691189821193, 0.015134973221917378, 0.013876128823070748,
    0.012810465242920227,  0.01189670994589177,  0.011104559758206917, 0.010411265261972096,
    0.009799416126158804,  0.009255462182712733, 0.008768700134139386, 0.00833056343336287,
    0.00793411456431402,   0.007573675487951841, 0.007244554301320383, 0.00694284010720953,
    0.006665247032707682,  0.006408994188004207, 0.006171712263039458, 0.0059513701127588475,
    0.0057462165130101155, 0.005554733551962801,
};

// The Stirling remainder ln Gamma(v + 1) - (v + 1/2) ln v + v - ln(2 pi)/2,
// v > 0: tabled up to 15, its asymptotic series above (the first omitted
// term is below 3e-14 there).
double StirlingRemainder(double v) {
  if (v <= 15) {
    const double twice = v + v;
    const int index = static_cast<int>(twice);
    if (index >= 1 && index == twice) return kStirlingHalves[index - 1];
  }
  const double w = 1 / (v * v);
  return (1.0 / 12 - w * (1.0 / 360 - w * (1.0 / 1260 - w * (1.0 / 1680 - w / 1188)))) / v;
}

// A double-double value hi + lo, |lo| at most half an ulp of hi.
struct Pair {
  double hi;
  double lo;
};

// a - b for a double a and a pair b, as a pair (to a few ulps of its lo).
Pair Difference(double a, Pair b) {
  double s, e;
  TwoSum(a, -b.hi, s, e);
  Pair out;
  FastTwoSum(s, e - b.lo, out.hi, out.lo);
  return out;
}

// The exact product n r of a count and a rate, as a pair.
Pair Product(double n, double r) {
  Pair out;
  TwoProd(n, r, out.hi, out.lo);
  return out;
}

// The deviance x ln(x/m) + m - x, x > 0, m = m.hi + m.lo > 0. Near m, by
// its series in v = (x - m)/(x + m), (x - m) v + 2 x (v^3/3 + v^5/5 + ...),
// whose terms all carry the sign of v; x - m is taken from the pair, so that
// a mean n r that no double holds loses nothing. Far from m (x/m beyond 3 or
// below 1/3), where the plain form cancels by a factor of 3 at most, from its
// logarithm.
double Deviance(double x, Pair m) {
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

// ln(1 - r), 0 < r < 1, with the rounding of 1 - r carried along.
double LogOneMinus(double r) {
  const double q = 1 - r;
  const double lost = (1 - q) - r;  // 1 - r = q + lost exactly
  return LOG(q) + lost / q;
}

// P(X = k), X ~ Binomial(n, r), 0 <= k <= n, with the means n r and n (1 -
// r) as exact pairs.
double BinomialProbability(double n, double k, double r) {
  if (k == 0) return EXP(n * LogOneMinus(r));
  if (k == n) return EXP(n * LOG(r));
  const Pair mean = Product(n, r);
  const double exponent = StirlingRemainder(n) - StirlingRemainder(k) - StirlingRemainder(n - k) -
                          Deviance(k, mean) - Deviance(n - k, Difference(n, mean));
  return EXP(exponent) * std::sqrt(n / (kTwoPi * k * (n - k)));
}

// The continued fraction F of the incomplete beta, I_x(a, b) =
// x^a y^b / (a B(a, b)) F, y = 1 - x, for x = x.hi + x.lo below about
// a/(a + b), in the even form of Didonato and Morris (ACM TOMS 708, 1992,
// BFRAC): its terms hold x and y = 1 - x only in products and in
// lambda = a - (a + b) x, so that nothing cancels when x lies near 1 (the
// plain form loses a digit for every digit of 1 - x) nor near the mean,
// lambda being taken from the exact product. Below (a + 1)/(a + b + 2),
// 1 + lambda > 0. By its three-term recurrence, rescaled each step, to a
// relative change of kTolerance; after kMostSteps, its last value.
double BetaFraction(double a, double b, Pair x) {
  const Pair p = Product(a + b, x.hi);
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

// x^a e^-x / Gamma(a + 1), a > 0, x > 0.
double PoissonProbability(double a, double x) {
  return EXP(-StirlingRemainder(a) - Deviance(a, Pair{x, 0})) / std::sqrt(kTwoPi * a);
}

}  // namespace

double BINOMTAIL(long long n, long long d, double r) {
  if (d <= 0) return 1;
  if (d > n) return 0;
  const double dn = static_cast<double>(n), dd = static_cast<double>(d);
  // P(X >= d) = I_r(d, n - d + 1); its prefactor r^d (1 - r)^(n-d+1) /
  // (d B(d, n - d + 1)) is (1 - r) P(X = d).
  const double a = dd, b = dn - dd + 1;
  if (r < (a + 1) / (a + b + 2)) {
    return (1 - r) * BinomialProbability(dn, dd, r) * BetaFraction(a, b, Pair{r, 0});
  }
  // 1 - I_(1-r)(n - d + 1, d), whose prefactor is r P(X = d - 1); 1 - r
  // as the exact pair.
  Pair q;
  q.hi = 1 - r;
  q.lo = (1 - q.hi) - r;
  return 1 - r * BinomialProbability(dn, dd - 1, r) * BetaFraction(b, a, q);
}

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
