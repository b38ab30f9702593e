// The quick paths of EXP and LOG (method and error bounds in exp_log.h),
// inline so that the numerics' calls cost no call of their own; what they
// leave goes to EXPSLOW and LOGSLOW. Plain IEEE double operations, one
// rounding each, the same on every machine.
#ifndef BIASCHK_NUMERIC_EXP_LOG_QUICK_H_
#define BIASCHK_NUMERIC_EXP_LOG_QUICK_H_

#include <cstdint>
#include <cstring>

#include "numeric/exp_log_tables.h"

// EXP and LOG by the paths after the quick one (special values included).
double EXPSLOW(double x);
double LOGSLOW(double x);

inline std::uint64_t BitsOf(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

inline double DoubleFromBits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// The quick paths' arithmetic is written once, for one double and for the
// lanes of a vector of doubles (numeric/lanes.h), each lane by the
// same operations in the same order. A Lane names the types, Value of the
// values and Bits of their bits, and how to read a double's bits (ToBits),
// bits as a double (FromBits), a table's column at the rows of the bits
// given (Read, row counting doubles from the column's first) and the
// exponent of a positive normal double (ExponentOf).
struct ScalarLane {
  typedef double Value;
  typedef std::uint64_t Bits;
  static double FromBits(std::uint64_t bits) { return DoubleFromBits(bits); }
  static std::uint64_t ToBits(double value) { return BitsOf(value); }
  static double Read(const double* column, std::uint64_t row) { return column[row]; }
  // The exponent e of a positive normal 2^e m, 1 <= m < 2, exactly.
  static double ExponentOf(std::uint64_t bits) {
    return static_cast<double>(static_cast<int>(bits >> 52) - 1023);
  }
};

// EXP's quick path takes |x| <= 708: |k| below 2^19, and a normal, finite
// result (exp(-708) > 2^-1022, exp(708) < 2^1022); NaN fails the test too.
const std::uint64_t kExpQuickLimitBits = 0x4086200000000000ull;  // 708
// Added to t, it rounds t to an integer held in the sum's low bits.
const double kExpQuickShifter = 0x1.8p52;
// Bound of the absolute error of hi + lo, with the margin for the rounding
// of lo +- err (exp_log.h): 3.72 * 2^-63 proved, 4.75 * 2^-63 taken.
const double kExpQuickErr = 0x1.3p-61;

// exp(x) = 2^(scale >> 52) (hi + lo), hi + lo in [0.999, 2.001], for
// |x| <= 708.
template <class Lane>
inline __attribute__((always_inline)) void ExpQuickTerms(const typename Lane::Value& x,
                                                         typename Lane::Value& hi,
                                                         typename Lane::Value& lo,
                                                         typename Lane::Bits& scale) {
  typedef typename Lane::Value Value;
  typedef typename Lane::Bits Bits;
  // k nearest x 512/ln(2), in the low bits of s; kd = k exactly.
  const Value s = x * kInvLn2By512 + kExpQuickShifter;
  const Bits sbits = Lane::ToBits(s);
  const Value kd = s - kExpQuickShifter;
  // r = x - k ln(2)/512 = rhi - rlo: k times the 33-bit part is exact, and
  // so is the difference (Sterbenz's lemma, for k != 0); |r| < 2^-10.5.
  const Value rhi = x - kd * kLn2By512Hi;
  const Value rlo = kd * kLn2By512Lo;
  const Value r = rhi - rlo;
  // exp(r) - 1 = r + r^2 (1/2 + r/6 + r^2/24 + r^3/120) + O(r^6).
  const Value q = r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120))));
  const Value p = rhi + (q - rlo);
  // 2^(j/512) (1 + p), j = k mod 512, as hi + lo.
  const Bits row = (sbits & 511) * 2;
  const Value t0 = Lane::Read(&kExpQuick[0][0], row);
  hi = t0;
  lo = t0 * p + Lane::Read(&kExpQuick[0][1], row);
  // 2^((k - j)/512) as an addition to the exponent field: the bits of s
  // above the last 9 are those of (k - j)/512 plus a multiple of 2^43,
  // which the shift drops.
  scale = (sbits >> 9) << 52;
}

// exp(x) = 2^(scale >> 52) (hi + lo), hi + lo in [0.999, 2.001]; false
// for |x| > 708 and NaN.
inline bool ExpQuickSum(double x, double& hi, double& lo, std::uint64_t& scale) {
  if ((BitsOf(x) & 0x7FFFFFFFFFFFFFFFull) > kExpQuickLimitBits) return false;
  ExpQuickTerms<ScalarLane>(x, hi, lo, scale);
  return true;
}

// The quick path of LOG takes the positive normal x: bits - kLogQuickLow
// below kLogQuickSpan.
const std::uint64_t kLogQuickLow = 0x0010000000000000ull;
const std::uint64_t kLogQuickSpan = 0x7FE0000000000000ull;
// Bound of the absolute error of hi + lo, with the margin for the rounding
// of lo +- err (exp_log.h): 2^-70.8 proved, 2^-70 taken.
const double kLogQuickErr = 0x1p-70;

// log(x) = hi + lo for the positive normal x of the bits given.
template <class Lane>
inline __attribute__((always_inline)) void LogQuickTerms(const typename Lane::Bits& bits,
                                                         typename Lane::Value& hi,
                                                         typename Lane::Value& lo) {
  typedef typename Lane::Value Value;
  typedef typename Lane::Bits Bits;
  // x = 2^e m, 1 <= m < 2; c (20 bits) from the 9 bits of m after the point.
  const Bits row = ((bits >> 43) & 511) * 4;
  const Value c = Lane::Read(&kLogQuick[0][0], row);
  const Value ed = Lane::ExponentOf(bits);
  // r = m c - 1 = rhi + rlo exactly: mh, the first 33 bits of m, times c is
  // exact (53 bits) and within 2^-9 of 1, so that mh c - 1 is exact
  // (Sterbenz's lemma); ml = m - mh, taken from the last 20 bits, times c
  // has at most 40 bits.
  const Value mh =
      Lane::FromBits(((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull) & ~0xFFFFFull);
  const Value ml = Lane::FromBits((bits & 0xFFFFFull) | 0x3FF0000000000000ull) - 1;
  const Value rhi = mh * c - 1;
  const Value rlo = ml * c;
  const Value r = rhi + rlo;
  // log(x) = e ln(2) - ln(c) + log(1 + r). H = e kLn2Hi + (-ln c)hi is
  // exact (multiples of 2^-42 below 2^10), and zero or of an exponent at
  // least that of rhi (the table's script checks it), so the two-sum of H
  // and rhi is exact.
  const Value H = ed * kLn2Hi + Lane::Read(&kLogQuick[0][1], row);
  hi = H + rhi;
  const Value lo1 = (H - hi) + rhi;
  // log(1 + r) - r = r^2 (-1/2 + r/3 - r^2/4 + r^3/5 - r^4/6) + O(r^7).
  const Value q = r * r * (-0.5 + r * (1.0 / 3 - r * (0.25 - r * (0.2 - r * (1.0 / 6)))));
  lo = lo1 + (((ed * kLn2Lo + Lane::Read(&kLogQuick[0][2], row)) + rlo) + q);
}

// log(x) = hi + lo; false for x not positive normal (NaN and +inf
// included).
inline bool LogQuickSum(double x, double& hi, double& lo) {
  const std::uint64_t bits = BitsOf(x);
  if (bits - kLogQuickLow >= kLogQuickSpan) return false;
  LogQuickTerms<ScalarLane>(bits, hi, lo);
  return true;
}

inline double EXP(double x) {
  double hi = 0, lo = 0;
  std::uint64_t scale;
  if (ExpQuickSum(x, hi, lo, scale)) {
    double up = hi + (lo + kExpQuickErr);
    double down = hi + (lo - kExpQuickErr);
    if (up == down) return DoubleFromBits(BitsOf(up) + scale);
  }
  return EXPSLOW(x);
}

inline double LOG(double x) {
  double hi = 0, lo = 0;
  if (LogQuickSum(x, hi, lo)) {
    double up = hi + (lo + kLogQuickErr);
    double down = hi + (lo - kLogQuickErr);
    if (up == down) return up;
  }
  return LOGSLOW(x);
}

#endif  // BIASCHK_NUMERIC_EXP_LOG_QUICK_H_
