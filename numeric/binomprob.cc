// BINOMPROB and BINOMDENS: binomial probabilities in Loader's form (see
// binomprob.h for the method).
#include "numeric/binomprob.h"

#include <cmath>

#include "numeric/bd0.h"
#include "numeric/double_double.h"
#include "numeric/exp_log.h"
#include "numeric/stirlerr.h"

namespace {

const double kTwoPi = 6.283185307179586;

// ln(1 - r), 0 < r < 1, with the rounding of 1 - r carried along.
double LogOneMinus(double r) {
  const DoublePair q = PairOneMinus(r);  // 1 - r = q.hi + q.lo exactly
  return LOG(q.hi) + q.lo / q.hi;
}

}  // namespace

double BINOMDENS(double n, double k, double r) {
  if (k == 0) return EXP(n * LogOneMinus(r));
  if (k == n) return EXP(n * LOG(r));
  const DoublePair mean = PairProduct(n, r);
  const double exponent = STIRLERR(n) - STIRLERR(k) - STIRLERR(n - k) - BD0(k, mean) -
                          BD0(n - k, PairDifference(n, mean));
  return EXP(exponent) * std::sqrt(n / (kTwoPi * k * (n - k)));
}

double BINOMPROB(long long n, long long k, double r) {
  if (k < 0 || k > n) return 0;
  if (r <= 0) return k == 0 ? 1 : 0;
  if (r >= 1) return k == n ? 1 : 0;
  return BINOMDENS(static_cast<double>(n), static_cast<double>(k), r);
}
