// mpmath's binomial tails and probabilities, incomplete betas and gamma
// tails at 60 digits (tests/tails_reference.inc, made by
// tools/make-tails-table).
#ifndef BIASCHK_TESTS_TAILS_REFERENCE_H_
#define BIASCHK_TESTS_TAILS_REFERENCE_H_

namespace {

struct BinomialTailReference {
  long long n;
  long long d;
  double r;
  double tail;
};

struct GammaTailReference {
  double a;
  double x;
  double q;
};

struct BinomialProbabilityReference {
  long long n;
  long long k;
  double r;
  double p;
};

struct IncompleteBetaReference {
  double a;
  double b;
  double x;
  double value;
};

#include "tests/tails_reference.inc"

}  // namespace

#endif  // BIASCHK_TESTS_TAILS_REFERENCE_H_
