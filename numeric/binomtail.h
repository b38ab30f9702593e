// BINOMTAIL: the binomial upper tail
//   BINOMTAIL(n, d, r) = P(X >= d),  X ~ Binomial(n, r),
// the chance that n items, each nonconforming with probability r, hold at
// least d nonconforming ones: a plan's power.
//
// Method: P(X >= d) = I_r(d, n - d + 1), the regularized incomplete beta to
// double's accuracy (incbeta.h: Loader's saddle-point prefactor and the
// continued fraction of Didonato and Morris, ACM TOMS 708, 1992), whose
// prefactor here is (1 - r) P(X = d) below r = (d + 1)/(n + 3), and whose
// complement above it is r P(X = d - 1) F' with 1 - r as an exact pair, so
// that neither a rate near 0 or 1 nor a d near the mean n r costs digits.
//
// Range: n from 1 to 4000000000 (tested; the sum of two counts of up to
// 2000000000 each), r from 1e-12 to the largest double below 1 (tested;
// 0 < r < 1 in all), every d: 1 for d <= 0, 0 for d > n.
//
// Accuracy: within 1e-13 relative for tails from 1 down to 1e-100 (the
// largest error measured 5.0e-14), within 2.5e-13 below that down to
// 1e-300 (measured 2.0e-13), where the exponent of the prefactor (near
// -690) holds its last bit to 1.1e-13 alone (binomprob.h). Smaller tails
// are not held to it (a subnormal result keeps only its own bits).
//
// How it is checked: tests/tails_test.cc holds every row of
// tests/tails_reference.inc, made by tools/make-tails-table with mpmath
// at 60 digits by plain sums of the probabilities (not this method): a grid
// of n from 1 to 4000000000, r from 1e-12 to 1 - 2^-53 and d at 1, 2, 5,
// n - 1, n and from 30 standard deviations below the mean to 100 above,
// and 400 drawn cases; and a plan whose answers sit where the reference's
// power crosses its target (tests/plan_test.cc).
#ifndef BIASCHK_NUMERIC_BINOMTAIL_H_
#define BIASCHK_NUMERIC_BINOMTAIL_H_

double BINOMTAIL(long long n, long long d, double r);

#endif  // BIASCHK_NUMERIC_BINOMTAIL_H_
