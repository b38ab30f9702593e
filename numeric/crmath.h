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
// Method. Each function has two paths.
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
// round to different doubles (about once in 2^19 arguments) the accurate
// path decides.
//
// The accurate path computes in fixed point with 256 fraction bits (exact
// integer arithmetic on 32-bit limbs, numeric/crfixed.h):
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
// The tables come from tools/make-crmath-tables (mpmath at 400 bits).
// Tests compare both paths with GNU MPFR.
#ifndef BIASCHK_NUMERIC_CRMATH_H_
#define BIASCHK_NUMERIC_CRMATH_H_

double EXP(double x);
double LOG(double x);

#endif  // BIASCHK_NUMERIC_CRMATH_H_
