// BD0: the deviance term of Loader's binomial and Poisson probabilities,
//   BD0(x, m) = x ln(x/m) + m - x,
// for a count x > 0 and a mean m > 0 carried as a double-double pair
// m.hi + m.lo (the exact product n r, double_double.h), so that a mean that
// no double holds loses nothing.
//
// Method, after Loader ("Fast and accurate computation of binomial
// probabilities", 2000), as R's nmath bd0, with the mean as a pair: x - m
// from the pair by an exact two-sum; for |v| < 1/2, v = (x - m)/(x + m)
// (x within a factor of 3 of m), the series (x - m) v + 2 x (v^3/3 + v^5/5
// + ...), whose terms all carry the sign of v and fall by v^2 <= 1/4 each
// (at most 60 of them, ending when a term no longer changes the sum); far
// from m, x (ln(x/m.hi) - m.lo/m.hi) - (x - m), which cancels by a factor
// of 3 at most. Logarithms by the numeric layer's correctly rounded LOG.
//
// Range and accuracy: x and m positive and below 2^53 (the tails take
// them up to 4000000000), x - m then exact to the pair's m.lo; relative
// error a few ulps near the mean, where the plain form x ln(x/m) + m - x
// would lose every digit, and far from it a few ulps of x ln(x/m).
//
// How it is checked: within the binomial probabilities and tails and the
// gamma tails against mpmath (tests/tails_test.cc against
// tests/tails_reference.inc from tools/make-tails-table), which take x at
// the mean to within a count (where the series must keep every digit of
// x - m) and far on both sides of it, for counts up to 4000000000.
#ifndef BIASCHK_NUMERIC_BD0_H_
#define BIASCHK_NUMERIC_BD0_H_

#include "numeric/double_double.h"

double BD0(double x, DoublePair m);

#endif  // BIASCHK_NUMERIC_BD0_H_
