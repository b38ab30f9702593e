// STIRLERR: the Stirling remainder
//   STIRLERR(v) = ln Gamma(v + 1) - (v + 1/2) ln v + v - ln(2 pi)/2,
// the error of Stirling's formula for ln v!, for the probabilities in
// Loader's form (binomprob.h, gammaq.h).
//
// Method, after Loader ("Fast and accurate computation of binomial
// probabilities", 2000), as R's nmath stirlerr: at v = 0.5, 1, 1.5, ...,
// 15 a table (mpmath at 40 digits, rounded to double); above 15 the
// asymptotic series 1/(12 v) - 1/(360 v^3) + 1/(1260 v^5) - 1/(1680 v^7) +
// 1/(1188 v^9), whose first omitted term, 691/(360360 v^11), is below
// 2.3e-16 there (4e-14 of the remainder, which is below 0.0056).
//
// Range and accuracy: for v a whole or half number, 0.5 <= v <= 15, the
// table's double (within half an ulp); for every v above 15 within 2.3e-16
// absolute, which is what the sums of the probabilities' exponents need
// (their own roundings are larger). Other v below 15 take the series too
// and lose accuracy (6e-5 at v = 1.25, 2e-11 at 5.25): the tails take only
// whole and half v. STIRLERR(0) is not defined (the tails never ask it).
//
// How it is checked: through the binomial probabilities and tails and the
// gamma tails against mpmath (tests/tails_test.cc, tests/tails_reference.inc
// from tools/make-tails-table), which take every tabled value and the
// series across its range.
#ifndef BIASCHK_NUMERIC_STIRLERR_H_
#define BIASCHK_NUMERIC_STIRLERR_H_

double STIRLERR(double v);

#endif  // BIASCHK_NUMERIC_STIRLERR_H_
