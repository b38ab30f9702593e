// BINOMTAIL: the binomial upper tail P(X >= d) (see binomtail.h for the
// method).
#include "numeric/binomtail.h"

#include "numeric/incbeta.h"

double BINOMTAIL(long long n, long long d, double r) {
  if (d <= 0) return 1;
  if (d > n) return 0;
  const double dn = static_cast<double>(n), dd = static_cast<double>(d);
  return INCBETA(dd, dn - dd + 1, r);
}
