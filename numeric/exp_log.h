// EXP and LOG: the exponential and the natural logarithm in IEEE double,
// correctly rounded (to nearest, ties to even) for every double argument,
// so that every machine gets the same bits. The numerical routines call
// these, never the C library's exp and log, whose last bit differs between
// C libraries.
//
// Special values as the C library gives them: EXP(NaN) and LOG(NaN) are NaN;
// EXP(+inf) = +inf, EXP(-inf) = 0, EXP overflows to +inf above about
// 709.78 and underflows gradually (the subnormal results rounded correctly
// too) to 0 below about -745.13; LOG(+inf) = +inf, LOG(+-0) = -inf, LOG of a
// negative number (-inf included) is NaN, LOG(1) = 0.
//
// Method. Each function has three paths, each tried when the one before
// cannot settle the rounding.
//
// The quick path (numeric/exp_log_quick.h, inline) evaluates in plain double
// with a table-driven reduction after Tang and a result hi + lo whose
// absolute error is bounded:
// - EXP, |x| <= 708: x = (512 K + j) ln(2)/512 + r, |r| < 2^-10.5, r =
//   rhi - rlo with rhi exact; hi + lo = T + (T p + t) with T + t =
//   2^(j/512) and p = rhi + (q - rlo), q = r^2 (1/2 + r/6 + r^2/24 +
//   r^3/120). Against exp(x) 2^-K in [0.999, 2.001], in units of 2^-63: the
//   rounding of p (below 2^-64, times T < 2) 1.006, of T p 1, of the last
//   sum 1, the dropped t p 0.71; the series' tail (r^6/720), r's own error
//   and q's roundings below 2^-72 each. Sum 3.72 * 2^-63.
// - LOG, positive normal x: x = 2^e m, c (20 bits) from m's first 9 bits
//   after the point, r = m c - 1 = rhi + rlo exactly, |r| < 2^-10 (1 +
//   2^-10); hi + lo = (e ln2hi - (ln c)hi) + rhi, an exact two-sum, plus
//   the low parts and q = log(1 + r) - r by its series to r^6. Errors: the
//   tail (|r|^7/7) below 2^-72.8, q's roundings (4 of 2^-53 |q|, |q| <
//   2^-21) 2^-72, r's rounding in q 2^-74, the last two sums 2^-74 each, the
//   rest below 2^-84. Sum below 2^-70.8, absolute, so that results near 0
//   (x near 1) fail the rounding test and go on.
// The test of Ziv below takes these bounds plus the half ulp of lo +- err.
// About 1 argument in 250 (EXP) and fewer for LOG away from 1 go on.
//
// The fast path evaluates the function in double-double arithmetic (exact
// sums and products by Knuth's and Dekker's algorithms, products split by
// Veltkamp's method, no fused multiply-add) with table-driven argument
// reduction after Tang:
// - EXP: x = (128 K + j) ln(2)/128 + r, |r| <= ln(2)/256, so that
//   exp(x) = 2^K 2^(j/128) exp(r); 2^(j/128) from a table of double-double
//   values, exp(r) - 1 by its Taylor polynomial of degree 7 (the first two
//   terms in double-double). Relative error of the double-double result
//   below 2^-74.
// - LOG: x = 2^e m, then two reductions by tabled constants c1 (128 of
//   them, |m c1 - 1| <= 2^-8) and c2 (193, leaving |r| <= 2^-15), each
//   product formed exactly, so that log(x) = e ln(2) - ln(c1) - ln(c2) +
//   log(1 + r); the ln(c) in double-double, log(1 + r) by its series to
//   r^6 (the first two terms in double-double). Near 1 no table term is
//   taken, so there is no cancellation. Relative error below 2^-74.
// Ziv's rounding test then takes the double that both ends of the error
// interval (with a bound of 2^-73, twice the proved one) round to; when they
// round to different doubles (about once in 2^19 of the arguments that reach
// it) the accurate path decides.
//
// The accurate path computes in fixed point with 256 fraction bits (exact
// integer arithmetic on 32-bit limbs, numeric/fixed_point.h):
// - EXP: x = k ln(2) + r with 0 <= r < ln(2) (k chosen exactly), exp(r) by
//   its Taylor series; relative error below 2^-243.
// - LOG: x = 2^e m, 0.7 < m < 1.42; with y the fast path's value of ln(m),
//   ln(m) = y + log(1 + d), d = m exp(-y) - 1 (|d| below 2^-60) and log(1 +
//   d) by three terms of its series; with e ln(2) an absolute error below
//   2^-244, relative below 2^-190 since |log(x)| >= 2^-54 for x != 1.
// The result is rounded from these bits. That this rounding is the correct
// one follows from the worst cases of exp and log in double precision found
// by Lefevre and Muller: apart from the exact cases (exp(0) = 1 and log(1) =
// 0, handled on their own), no result lies closer to a rounding boundary
// (a midpoint between doubles, or a double, as the boundaries of the
// subnormal range are) than about 2^-(53 + 67) relative, far more than the
// accurate path's error.
//
// The tables come from tools/make-exp-log-tables (mpmath at 400 bits).
// Tests compare every path with GNU MPFR.
#ifndef BIASCHK_NUMERIC_EXP_LOG_H_
#define BIASCHK_NUMERIC_EXP_LOG_H_

// double EXP(double x) and double LOG(double x), inline:
#include "numeric/exp_log_quick.h"

#endif  // BIASCHK_NUMERIC_EXP_LOG_H_
