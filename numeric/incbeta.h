// INCBETA: the regularized incomplete beta function
//   INCBETA(a, b, x) = I_x(a, b) = B(x; a, b)/B(a, b),
// to double's accuracy, for the binomial tail (binomtail.h) and what else
// needs a tail to its last digits. (BETAI in numeric.h is the bias test's
// own, to about single precision, and stays so.)
//
// Method: below x = (a + 1)/(a + b + 2),
//   I_x(a, b) = x^a y^b / (a B(a, b)) F(a, b, x),  y = 1 - x,
// and above it 1 - I_y(b, a) by the same form; the prefactor is y
// BINOMDENS(a + b - 1, a, x), above x BINOMDENS(a + b - 1, a - 1, x)
// (binomprob.h: Loader's saddle-point form, taken at x itself, not at a
// rounded 1 - x). F is the continued fraction in the even form of Didonato
// and Morris (ACM TOMS 708, 1992, BFRAC), whose terms hold x and y only in
// products and in lambda = a - (a + b) x, from the exact product, so that
// neither an x near 0 or 1 nor one near the mean a/(a + b) costs digits
// (the plain form loses a digit for every digit of 1 - x); its three-term
// recurrence is rescaled each step and stops at a relative change of
// 1e-15, after 10^7 steps at most (then its last value). Near the mean it
// takes some sqrt(a + b) steps: about 5400 at a + b = 2000000000, 7600 at
// 4000000000.
//
// Range: a and b whole or half numbers, both at least 1, a + b up to
// 4000000000 (tested); 0 for x <= 0, 1 for x >= 1.
//
// Accuracy: that of the prefactor (binomprob.h) and some 1e-15 of the
// fraction's: within 1e-13 relative for values from 1 down to 1e-100,
// within 2.5e-13 below that down to 1e-300 (the prefactor's exponent);
// above the crossing point, 1 - I_y, within 1e-16 absolute, below 1e-15
// relative of every value it gives (they are above 1/2 or so). Measured:
// at whole shapes, as BINOMTAIL, 5.0e-14 and 2.0e-13; at half shapes
// 3.4e-14 and 9.1e-14.
//
// How it is checked: tests/tails_test.cc holds it against
// tests/tails_reference.inc (tools/make-tails-table, mpmath at 60
// digits): the whole shapes through BINOMTAIL's binomial tails (plain sums
// of the probabilities), the half ones against mpmath's betainc, both
// sides of the crossing point.
#ifndef BIASCHK_NUMERIC_INCBETA_H_
#define BIASCHK_NUMERIC_INCBETA_H_

double INCBETA(double a, double b, double x);

#endif  // BIASCHK_NUMERIC_INCBETA_H_
