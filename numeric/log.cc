// LOG: the natural logarithm, correctly rounded (method and error bounds in
// exp_log.h).
#include <cstdint>
#include <cstring>
#include <limits>

#include "numeric/fixed_point.h"
#include "numeric/exp_log.h"
#include "numeric/double_double.h"
#include "numeric/exp_log_paths.h"
#include "numeric/exp_log_tables.h"

namespace {

// Twice the proved relative bound 2^-74 of the double-double value.
const double kZivBound = 0x1p-73;
// Above it, the accurate path takes m / 2: ln(m) then lies within
// +-ln(2)/2, where its fixed-point exp(-y) is evaluated.
const double kSqrt2 = 1.4142135623730951;
// Newton steps of the accurate path: the first suffices (the fast value is
// within 2^-60); the cap keeps a wrong start from looping.
const int kNewtonSteps = 3;
// |d| below 2^-50: three terms of log(1 + d) leave less than 2^-200.
const double kNewtonDone = 0x1p-50;

// log(1 + r) = r - r^2/2 + r^3 (1/3 - r/4 + r^2/5 - r^3/6) + ...
const double kL3 = 1.0 / 3;
const double kL4 = 0.25;
const double kL5 = 0.2;
const double kL6 = 1.0 / 6;

bool LogSpecial(double x, double& out) {
  if (x != x) {
    out = x + x;
    return true;
  }
  if (x < 0) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (x == 0) {
    out = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (x == std::numeric_limits<double>::infinity()) {
    out = x;
    return true;
  }
  if (x == 1) {
    out = 0;
    return true;
  }
  return false;
}

// x = 2^e m, 1 <= m < 2 (subnormal x scaled up first).
double Decompose(double x, int& e) {
  std::uint64_t bits = BitsOf(x);
  e = 0;
  if ((bits >> 52) == 0) {
    bits = BitsOf(x * 0x1p54);
    e = -54;
  }
  e += static_cast<int>(bits >> 52) - 1023;
  return DoubleFromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
}

}  // namespace

void LOGFASTDD(double x, double& hi, double& lo) {
  int e;
  double m = Decompose(x, e);
  // The first reduction's index: the 7 bits of m after the point. The top
  // bucket, m in [2 - 2^-7, 2), is taken as m/2 in [1 - 2^-8, 1) with e + 1
  // and no constant, so that x just below 1 is not ln 2 minus nearly ln 2.
  int i = static_cast<int>((BitsOf(m) >> 45) & 127);
  if (i == 127) {
    m = m * 0.5;
    e = e + 1;
  }
  const double* step1 = kLogStep1[i];
  // r1 = m c1 - 1 exactly: the product in two parts, P - 1 exact by
  // Sterbenz's lemma (P within 1 +- 2^-7).
  double P, p;
  TwoProd(m, step1[0], P, p);
  double r1hi, r1lo;
  TwoSum(P - 1, p, r1hi, r1lo);
  // Second reduction: j nearest r1 2^14, -64 <= j <= 128.
  double t = r1hi * 16384;
  int j = static_cast<int>(t < 0 ? t - 0.5 : t + 0.5);
  const double* step2 = kLogStep2[j + 64];
  // r = (1 + r1) c2 - 1 = (c2 - 1) + r1 c2, c2 - 1 exact.
  double Q, q;
  TwoProd(r1hi, step2[0], Q, q);
  double rhi, rlo;
  TwoSum(step2[0] - 1, Q, rhi, rlo);
  rlo = rlo + (q + r1lo * step2[0]);
  TwoSum(rhi, rlo, rhi, rlo);

  // log(1 + r), |r| <= 2^-15: the tail from r^3 on in double (relative
  // error to r below 2^-80), r - r^2/2 in double-double.
  double S, s;
  TwoProd(rhi, rhi, S, s);
  double tail = S * rhi * (kL3 - rhi * (kL4 - rhi * (kL5 - rhi * kL6)));
  double A, a;
  FastTwoSum(rhi, -0.5 * S, A, a);
  a = a + (rlo - (0.5 * s + (rhi * rlo - tail)));

  // e ln 2 - ln c1 - ln c2 + log(1 + r); e kLn2Hi is exact (|e| < 2^11).
  double H1, h1;
  TwoSum(e * kLn2Hi, -step1[1], H1, h1);
  double H2, h2;
  TwoSum(H1, -step2[1], H2, h2);
  double H3, h3;
  TwoSum(H2, A, H3, h3);
  double low = (h1 + h2 + h3) + ((e * kLn2Lo - step1[2]) - step2[2]) + a;
  TwoSum(H3, low, hi, lo);
}

bool LOGFAST(double x, double& out) {
  double hi, lo;
  LOGFASTDD(x, hi, lo);
  double err = (hi < 0 ? -hi : hi) * kZivBound;
  return ZivRound(hi, lo, err, out);
}

double LOGACCURATE(double x) {
  double special;
  if (LogSpecial(x, special)) return special;
  int e;
  double m = Decompose(x, e);
  if (m > kSqrt2) {
    m = m * 0.5;
    e = e + 1;
  }
  // y near ln(m), |y| < 0.35: any value within 2^-60 serves, the Newton
  // step below makes up the rest.
  double yhi, ylo;
  LOGFASTDD(m, yhi, ylo);
  SignedFixed y = SignedAdd(SignedFromDouble(yhi), SignedFromDouble(ylo));
  const Fixed ln2 = FixedLn2();
  const Fixed one = FixedFromInt(1);
  const Fixed mf = FixedFromDouble(m);
  SignedFixed d{false, Fixed{}};
  for (int step = 0; step < kNewtonSteps; ++step) {
    // exp(-y): for y <= 0 directly, for y > 0 as exp(ln 2 - y) / 2.
    Fixed ey = y.negative || FixedIsZero(y.mag) ? FixedExp(y.mag)
                                                : FixedDivSmall(FixedExp(FixedSub(ln2, y.mag)), 2);
    Fixed prod = FixedMul(mf, ey);
    bool below = FixedCompare(prod, one) < 0;
    d = SignedFixed{below, below ? FixedSub(one, prod) : FixedSub(prod, one)};
    if (FixedCompare(d.mag, FixedFromDouble(kNewtonDone)) < 0) break;
    if (step + 1 == kNewtonSteps) break;
    y = SignedAdd(y, d);
  }
  // ln(m) = y + d - d^2/2 + d^3/3
  Fixed d2 = FixedMul(d.mag, d.mag);
  Fixed d3 = FixedMul(d2, d.mag);
  SignedFixed sum = SignedAdd(y, d);
  sum = SignedAdd(sum, SignedFixed{true, FixedDivSmall(d2, 2)});
  sum = SignedAdd(sum, SignedFixed{d.negative, FixedDivSmall(d3, 3)});
  // + e ln 2
  std::uint32_t ae = static_cast<std::uint32_t>(e < 0 ? -e : e);
  sum = SignedAdd(sum, SignedFixed{e < 0, FixedMulSmall(ln2, ae)});
  double magnitude = FixedRound(sum.mag, 0);
  return sum.negative ? -magnitude : magnitude;
}

bool LOGQUICKSUM(double x, double& hi, double& lo) { return LogQuickSum(x, hi, lo); }

bool LOGQUICK(double x, double& out) {
  double hi, lo;
  if (!LogQuickSum(x, hi, lo)) return false;
  double up = hi + (lo + kLogQuickErr);
  double down = hi + (lo - kLogQuickErr);
  if (up != down) return false;
  out = up;
  return true;
}

double LOGSLOW(double x) {
  double out;
  if (LogSpecial(x, out)) return out;
  if (LOGFAST(x, out)) return out;
  return LOGACCURATE(x);
}
