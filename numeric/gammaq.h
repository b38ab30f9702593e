// GAMMAQ: the upper regularized gamma function
//   GAMMAQ(a, x) = Q(a, x) = Gamma(a, x)/Gamma(a),
// for a whole or half; for whole a it is P(Poisson(x) <= a - 1). A plan's
// limit levels are Q(ds + 1, ns r) and Q(ds + 1/2, ns r).
//
// Method: the prefactor x^a e^-x / Gamma(a + 1) in Loader's form,
// exp(-STIRLERR(a) - BD0(a, x))/sqrt(2 pi a) (stirlerr.h, bd0.h), free of
// cancellation at x near a. For x < a + 1, Q = 1 - P(a, x) by P's series
// (1 + x/(a + 1) + x^2/((a + 1)(a + 2)) + ...), summed with its rounding
// carried (two-sum) until the geometric bound of the rest is below 1e-15
// of the sum (Numerical Recipes' gser, Abramowitz and Stegun 6.5.29);
// above, the Legendre continued fraction (A&S 6.5.31) by the modified
// Lentz method, its first term x - a + 1 taken exactly. Every loop stops
// after 10^7 steps at most and returns what it has; the series takes some
// 360000 terms at a = 2000000000 with x at a (a millisecond).
//
// Range: a > 0 whole or half, a up to 2000000001 (tested; other a below
// 15 lose accuracy through STIRLERR), x >= 0 (1 at x <= 0).
//
// Accuracy: within 1e-13 relative for Q from 1 down to 1e-100 (the
// largest error measured 3.5e-14) and within 2.5e-13 below that down to
// 1e-300 (measured 7.1e-14; the prefactor's exponent, as in binomprob.h);
// Q above 1/2 or so, from 1 - P, within 1e-16 absolute.
//
// How it is checked: tests/tails_test.cc holds every row of
// tests/tails_reference.inc (tools/make-tails-table, mpmath at 60 digits
// by P's series or the sum down the recurrence Q(a, x) = Q(a - 1, x) +
// x^(a-1) e^-x / Gamma(a), not this method): a = ds + 1 and ds + 1/2 for
// ds from 0 to 2000000000, x from 1e-12 to far beyond a, and 200 drawn.
#ifndef BIASCHK_NUMERIC_GAMMAQ_H_
#define BIASCHK_NUMERIC_GAMMAQ_H_

double GAMMAQ(double a, double x);

#endif  // BIASCHK_NUMERIC_GAMMAQ_H_
