// The two distribution tails of a sample-size plan, in IEEE double with the
// numeric layer's correctly rounded EXP and LOG, so that every machine gets
// the same bits:
// - BINOMTAIL(n, d, r): P(X >= d) for X ~ Binomial(n, r), the chance that a
//   customer who inspects n items, each nonconforming with probability r,
//   finds at least d;
// - GAMMAQ(a, x): the upper regularized gamma Q(a, x) = Gamma(a, x)/Gamma(a),
//   for whole and half a; for whole a it is P(Poisson(x) <= a - 1).
//
// Method. Both rest on the binomial and Poisson probabilities in Loader's
// form ("Fast and accurate computation of binomial probabilities", 2000):
// the logarithm of a probability as a sum of Stirling remainders (tabled at
// the half-integers up to 15, their series above) and deviances
// x ln(x/m) + m - x, each computed without cancellation: the means n r and
// n (1 - r) are carried as exact double-double pairs (Dekker's product), so
// that x - m loses nothing at counts up to 2000000000, and the deviance is
// its series in (x - m)/(x + m) wherever x is within a factor of 3 of m.
// (1 - r)^n is exp(n ln(1 - r)), with the rounding of 1 - r carried into the
// logarithm.
//
// BINOMTAIL is I_r(d, n - d + 1) = (1 - r) P(X = d) F for r below
// (d + 1)/(n + 3), and 1 - I_(1-r)(n - d + 1, d) = 1 - r P(X = d - 1) F'
// above, 1 - r as an exact pair; F and F' are the incomplete beta's
// continued fraction in the even form of Didonato and Morris (ACM TOMS 708,
// 1992, BFRAC), whose terms take x and 1 - x only in products and in
// a - (a + b) x (from the exact product), so that neither a rate near 0 or 1
// nor a d near the mean n r costs digits, by its rescaled three-term
// recurrence to a relative change of 1e-15. GAMMAQ is 1 - P(a, x) by P's
// series for x < a + 1, summed with its rounding carried (two-sum) until the
// geometric bound of the rest is below 1e-15 of the sum; above, the Legendre
// continued fraction by the modified Lentz method, its first term x - a + 1
// taken exactly. Every loop stops after 10^7 steps at most and returns what
// it has; the fraction takes at most some 5400 steps (n = 2000000000, d at
// the mean), the series some 360000 (a = 2000000000, x at a: a millisecond).
//
// Accuracy. Within 1e-12 relative of the true value (the tests hold 1e-12;
// the largest error seen is 2e-13) for n up to 2000000000, every d from 1 to
// n and r from 1e-12 up to the largest double below 1, for tails from 1
// down to 1e-300, and for GAMMAQ for a = ds + 1 and ds + 0.5, ds up to
// 2000000000, and x from 1e-12 to far beyond a, Q down to 1e-300. Smaller
// tails are not held to it (a subnormal result keeps only its own bits).
//
// How it was checked: tests/tails_reference.inc, made by
// tools/make-tails-table with mpmath at 60 digits by plain sums of the
// probabilities (not this method), 1238 binomial tails (a grid of n, r and
// d about and far from the mean, and 400 drawn cases) and 593 gamma tails;
// tests/tails_test.cc holds every one to 1e-12 relative.
#ifndef BIASCHK_PLANNING_TAILS_H_
#define BIASCHK_PLANNING_TAILS_H_

// P(X >= d), X ~ Binomial(n, r), for n >= 1 and 0 < r < 1: 1 for d <= 0, 0
// for d > n.
double BINOMTAIL(long long n, long long d, double r);

// Q(a, x) for a > 0 a whole or half number (other a below 15 lose
// accuracy) and x >= 0.
double GAMMAQ(double a, double x);

#endif  // BIASCHK_PLANNING_TAILS_H_
