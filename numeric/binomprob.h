// BINOMPROB: the binomial probability
//   BINOMPROB(n, k, r) = P(X = k) = C(n, k) r^k (1 - r)^(n - k),
// X ~ Binomial(n, r); and BINOMDENS, the same at whole or half n and k,
// Gamma(n + 1)/(Gamma(k + 1) Gamma(n - k + 1)) r^k (1 - r)^(n - k), the
// prefactor of the incomplete beta (incbeta.h).
//
// Method: Loader's saddle-point form ("Fast and accurate computation of
// binomial probabilities", 2000; R's nmath dbinom_raw),
//   P(X = k) = exp(STIRLERR(n) - STIRLERR(k) - STIRLERR(n - k)
//                  - BD0(k, n r) - BD0(n - k, n (1 - r)))
//              sqrt(n / (2 pi k (n - k))),
// with the Stirling remainders (stirlerr.h) and the deviances (bd0.h), the
// means n r and n (1 - r) carried as exact double-double pairs (n r is
// Dekker's product, n (1 - r) is n less it), so that no mean loses the
// digits that its deviance needs. At k = 0, (1 - r)^n = exp(n ln(1 - r)),
// the rounding of 1 - r carried into the logarithm; at k = n, exp(n ln r).
// EXP and LOG are the numeric layer's, correctly rounded.
//
// Range: BINOMPROB for n from 0 to 4000000000, every k (0 outside 0..n),
// and r from 1e-12 to the largest double below 1 (tested), at r = 0 or 1
// exact (1 or 0). BINOMDENS for 0 < r < 1, n and k whole or half with
// 0 <= k <= n.
//
// Accuracy: within 1e-13 relative for probabilities from 1 down to 1e-100
// (the largest error measured 3.2e-14), within 2.5e-13 below that down to
// 1e-300 (measured 1.3e-13). The exponent, as large as 690 at 1e-300, is a
// sum of terms each within a few ulps of itself (every one at most the
// exponent's size), so that the result's relative error grows as some
// 3e-16 times |ln P|: the exponent near -690 alone holds its last bit to
// 1.1e-13. Smaller probabilities are not held to it; a subnormal result
// keeps only its own bits, and below about 4.9e-324 it is 0.
//
// How it is checked: tests/tails_test.cc holds BINOMPROB against
// tests/tails_reference.inc, probabilities from mpmath at 60 digits by
// exact log-gammas (tools/make-tails-table), for n up to 4000000000, r
// from 1e-12 to the largest double below 1, k at 0, 1, n - 1, n and from
// 30 standard deviations below the mean to 100 above it.
#ifndef BIASCHK_NUMERIC_BINOMPROB_H_
#define BIASCHK_NUMERIC_BINOMPROB_H_

double BINOMPROB(long long n, long long k, double r);

double BINOMDENS(double n, double k, double r);

#endif  // BIASCHK_NUMERIC_BINOMPROB_H_
