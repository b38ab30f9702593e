// EXP: the exponential, correctly rounded (method and error bounds in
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

// Beyond these, exp(x) rounds to +inf (exp(709.79) > 2^1024) or to 0
// (exp(-745.2) < 2^-1075, below half the least subnormal).
const double kOverflowArg = 709.79;
const double kUnderflowArg = -745.2;
// For |x| <= 2^-54, exp(x) lies within 2^-54 + 2^-108 of 1, on the side of
// 1 from the midpoints 1 - 2^-54 and 1 + 2^-53: it rounds to 1.
const double kTinyArg = 0x1p-54;
// Twice the proved relative bound 2^-74 of the double-double value.
const double kZivBound = 0x1p-73;

// Taylor coefficients 1/n!, n = 3 .. 7, nearest doubles.
const double kC3 = 1.0 / 6;
const double kC4 = 1.0 / 24;
const double kC5 = 1.0 / 120;
const double kC6 = 1.0 / 720;
const double kC7 = 1.0 / 5040;

// The special values, and the arguments whose result is fixed without
// computing: true with the result.
bool ExpSpecial(double x, double& out) {
  if (x != x) {
    out = x + x;
    return true;
  }
  if (x > kOverflowArg) {
    out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (x < kUnderflowArg) {
    out = 0;
    return true;
  }
  if (x <= kTinyArg && x >= -kTinyArg) {
    out = 1;
    return true;
  }
  return false;
}

// 2^n for -1022 <= n <= 1023.
double PowerOfTwo(int n) {
  std::uint64_t bits = static_cast<std::uint64_t>(n + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

void EXPFASTDD(double x, double& hi, double& lo, int& K) {
  // k nearest x 128/ln(2); any near integer would do.
  double t = x * kInvLn2By128;
  int k = static_cast<int>(t < 0 ? t - 0.5 : t + 0.5);
  double kd = k;
  // r = x - k ln(2)/128: k times the two 35-bit parts is exact (|k| < 2^18),
  // the sums are kept exactly, the third part's product rounds (error below
  // 2^-112).
  double a, ae;
  TwoSum(x, -(kd * kLn2By128Hi), a, ae);
  double rhi, rlo;
  TwoSum(a, -(kd * kLn2By128Mid), rhi, rlo);
  rlo = rlo + (ae - kd * kLn2By128Lo);
  TwoSum(rhi, rlo, rhi, rlo);
  int j = k & 127;
  K = (k - j) / 128;

  // exp(r) - 1 = r + r^2/2 + r^3 (1/6 + ... + r^4/5040); |r| < 2^-8.5, so
  // the tail is below 2^-27.5 and its rounding below 2^-79.
  double s, se;
  TwoProd(rhi, rhi, s, se);
  double tail = s * rhi * (kC3 + rhi * (kC4 + rhi * (kC5 + rhi * (kC6 + rhi * kC7))));
  double phi, plo;
  FastTwoSum(rhi, 0.5 * s, phi, plo);
  plo = plo + (rlo + (0.5 * se + (rhi * rlo + tail)));

  // 2^(j/128) (1 + p)
  const double Thi = kExp2[j][0];
  const double Tlo = kExp2[j][1];
  double P, Pe;
  TwoProd(Thi, phi, P, Pe);
  double Rhi, Rlo;
  FastTwoSum(Thi, P, Rhi, Rlo);
  Rlo = Rlo + (Pe + (Tlo + (Thi * plo + Tlo * phi)));
  FastTwoSum(Rhi, Rlo, hi, lo);
}

bool EXPFAST(double x, double& out) {
  double hi, lo;
  int K;
  EXPFASTDD(x, hi, lo, K);
  // Results below the normal range round on a coarser grid: the accurate
  // path takes them.
  if (K < -1021) return false;
  double rounded;
  if (!ZivRound(hi, lo, hi * kZivBound, rounded)) return false;
  // Exact scaling; 2^1024 in two steps, overflowing to +inf exactly when
  // the rounded value reaches 2^1024.
  if (K > 1023) {
    out = rounded * PowerOfTwo(1023) * 2;
  } else {
    out = rounded * PowerOfTwo(K);
  }
  return true;
}

double EXPACCURATE(double x) {
  double special;
  if (ExpSpecial(x, special)) return special;
  const Fixed ln2 = FixedLn2();
  bool negative = x < 0;
  Fixed ax = FixedFromDouble(negative ? -x : x);  // exact: |x| >= 2^-54
  // exp(x) = 2^n exp(r), 0 <= r < ln(2): for x >= 0, n = k = floor(x/ln 2)
  // and r = x - k ln 2; for x < 0, n = -k with k = ceil(|x|/ln 2) and
  // r = k ln 2 - |x|. The estimate of k is put right by the exact
  // comparisons: q's rounding error is far below one unit, so the estimate
  // is k or one off, one fix at most is made and the loop always leaves by
  // its break. The cap of four only bounds the loop; it is never reached.
  double q = (negative ? -x : x) * (1 / 0.6931471805599453);
  std::uint32_t k = static_cast<std::uint32_t>(q);
  if (negative) ++k;
  Fixed r{};
  for (int fix = 0; fix < 4; ++fix) {
    Fixed kln2 = FixedMulSmall(ln2, k);
    if (!negative) {
      if (FixedCompare(ax, kln2) < 0) {
        --k;
        continue;
      }
      r = FixedSub(ax, kln2);
      if (FixedCompare(r, ln2) >= 0) {
        ++k;
        continue;
      }
    } else {
      if (FixedCompare(kln2, ax) < 0) {
        ++k;
        continue;
      }
      r = FixedSub(kln2, ax);
      if (FixedCompare(r, ln2) >= 0) {
        --k;
        continue;
      }
    }
    break;
  }
  int n = negative ? -static_cast<int>(k) : static_cast<int>(k);
  return FixedRound(FixedExp(r), n);
}

void EXPQUICKSUM(double x, double& hi, double& lo, int& K) {
  std::uint64_t scale = 0;
  if (!ExpQuickSum(x, hi, lo, scale)) hi = lo = 0;
  K = static_cast<int>(static_cast<std::int64_t>(scale) / (std::int64_t{1} << 52));
}

bool EXPQUICK(double x, double& out) {
  double hi, lo;
  std::uint64_t scale;
  if (!ExpQuickSum(x, hi, lo, scale)) return false;
  double up = hi + (lo + kExpQuickErr);
  double down = hi + (lo - kExpQuickErr);
  if (up != down) return false;
  out = DoubleFromBits(BitsOf(up) + scale);
  return true;
}

double EXPSLOW(double x) {
  double out;
  if (ExpSpecial(x, out)) return out;
  if (EXPFAST(x, out)) return out;
  return EXPACCURATE(x);
}
