// The binomial and gamma tails of a plan (see tails.h for the method).
#include "planning/tails.h"

#include <cmath>

#include "numeric/exp_log.h"

namespace {

const double kTwoPi = 6.283185307179586;
const double kTolerance = 1e-15;
const double kTinyDivisor = 1e-300;
const long kMostSteps = 10000000;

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

// The deviance x ln(x/m) + m - x, x > 0, m > 0, by its series in
// v = (x - m)/(x + m) when x and m are close, where the plain form cancels.
double Deviance(double x, double m) {
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    const double v = (x - m) / (x + m);
    double sum = (x - m) * v;
    double term = 2 * x * v;
    const double v2 = v * v;
    for (int j = 1; j < 1000; ++j) {
      term *= v2;
      const double next = sum + term / (2 * j + 1);
      if (next == sum) return next;
      sum = next;
    }
    return sum;
  }
  return x * LOG(x / m) + m - x;
}

// ln(1 - r), 0 < r < 1, with the rounding of 1 - r carried along.
double LogOneMinus(double r) {
  const double q = 1 - r;
  const double lost = (1 - q) - r;  // 1 - r = q - lost exactly
  return LOG(q) - lost / q;
}

// P(X = k), X ~ Binomial(n, r), 0 <= k <= n.
double BinomialProbability(double n, double k, double r) {
  if (k == 0) return EXP(n * LogOneMinus(r));
  if (k == n) return EXP(n * LOG(r));
  const double q = 1 - r;
  const double exponent = StirlingRemainder(n) - StirlingRemainder(k) - StirlingRemainder(n - k) -
                          Deviance(k, n * r) - Deviance(n - k, n * q);
  return EXP(exponent) * std::sqrt(n / (kTwoPi * k * (n - k)));
}

// The continued fraction F of the incomplete beta, I_x(a, b) =
// x^a (1 - x)^b / (a B(a, b)) F, by the modified Lentz method; it converges
// fast for x < (a + 1)/(a + b + 2).
double BetaFraction(double a, double b, double x) {
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < kTinyDivisor) d = kTinyDivisor;
  d = 1 / d;
  double h = d;
  for (long m = 1; m <= kMostSteps; ++m) {
    const double m2 = 2.0 * static_cast<double>(m);
    const double dm = static_cast<double>(m);
    double aa = dm * (b - dm) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTinyDivisor) d = kTinyDivisor;
    c = 1 + aa / c;
    if (std::fabs(c) < kTinyDivisor) c = kTinyDivisor;
    d = 1 / d;
    h *= d * c;
    aa = -(a + dm) * (qab + dm) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTinyDivisor) d = kTinyDivisor;
    c = 1 + aa / c;
    if (std::fabs(c) < kTinyDivisor) c = kTinyDivisor;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kTolerance) break;
  }
  return h;
}

// x^a e^-x / Gamma(a + 1), a > 0, x > 0.
double PoissonProbability(double a, double x) {
  return EXP(-StirlingRemainder(a) - Deviance(a, x)) / std::sqrt(kTwoPi * a);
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
    return (1 - r) * BinomialProbability(dn, dd, r) * BetaFraction(a, b, r);
  }
  // 1 - I_(1-r)(n - d + 1, d), whose prefactor is r P(X = d - 1).
  return 1 - r * BinomialProbability(dn, dd - 1, r) * BetaFraction(b, a, 1 - r);
}

double GAMMAQ(double a, double x) {
  if (x <= 0) return 1;
  const double f = PoissonProbability(a, x);
  if (x < a + 1) {
    // P(a, x) = f (1 + x/(a + 1) + x^2/((a + 1)(a + 2)) + ...).
    double term = 1, sum = 1;
    for (long n = 1; n <= kMostSteps; ++n) {
      term *= x / (a + static_cast<double>(n));
      sum += term;
      if (term < sum * kTolerance) break;
    }
    return 1 - f * sum;
  }
  // Q(a, x) = a f / (x + 1 - a - 1 (1 - a)/(x + 3 - a - 2 (2 - a)/(...))).
  double b = x + 1 - a;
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
