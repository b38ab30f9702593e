// GNU MPFR's correctly rounded exp and log of a double, subnormals included:
// the reference EXP and LOG are held to, in the tests and in the 10^8-argument
// bench.
#ifndef BIASCHK_TESTS_MPFR_REFERENCE_H_
#define BIASCHK_TESTS_MPFR_REFERENCE_H_

#include <mpfr.h>

enum Function { kExp, kLog };

inline double Reference(Function f, double x) {
  // The exponent range is per thread: set it here, for every caller.
  mpfr_set_emin(-1073);  // the subnormals of IEEE double
  mpfr_set_emax(1024);
  mpfr_t v;
  mpfr_init2(v, 53);
  mpfr_set_d(v, x, MPFR_RNDN);
  int t = f == kExp ? mpfr_exp(v, v, MPFR_RNDN) : mpfr_log(v, v, MPFR_RNDN);
  t = mpfr_subnormalize(v, t, MPFR_RNDN);
  double r = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clear(v);
  return r;
}

#endif  // BIASCHK_TESTS_MPFR_REFERENCE_H_
