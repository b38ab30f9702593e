// The two distribution tails of a sample-size plan, in IEEE double with the
// numeric layer's correctly rounded EXP and LOG, so that every machine gets
// the same bits:
// - BINOMTAIL(n, d, r): P(X >= d) for X ~ Binomial(n, r), the chance that a
//   customer who inspects n items, each nonconforming with probability r,
//   finds at least d;
// - GAMMAQ(a, x): the upper regularized gamma Q(a, x) = Gamma(a, x)/Gamma(a),
//   for whole and half a; for whole a it is P(Poisson(x) <= a - 1).
//
// Both rest on the binomial and Poisson probabilities in Loader's form
// ("Fast and accurate computation of binomial probabilities", 2000): the
// logarithm of a probability as a sum of Stirling remainders and deviances
// x ln(x/m) + m - x, each small and computed without cancellation, so that the
// result keeps its relative accuracy for counts up to 2000000000, where the
// plain log-gamma form loses six digits or more. The tail is that probability
// times the continued fraction of the incomplete beta (binomial) or of the
// incomplete gamma (or its series), evaluated by the modified Lentz method
// to a relative 1e-15.
#ifndef BIASCHK_PLANNING_TAILS_H_
#define BIASCHK_PLANNING_TAILS_H_

// P(X >= d), X ~ Binomial(n, r), for n >= 1 and 0 < r < 1: 1 for d <= 0, 0
// for d > n.
double BINOMTAIL(long long n, long long d, double r);

// Q(a, x) for a > 0 a whole or half number (other a below 15 lose
// accuracy) and x >= 0.
double GAMMAQ(double a, double x);

#endif  // BIASCHK_PLANNING_TAILS_H_
