// The two paths of EXP and LOG on their own, for the tests that check each
// against MPFR (the accurate path runs too rarely inside EXP and LOG to be
// seen by random arguments alone).
#ifndef BIASCHK_NUMERIC_EXP_LOG_PATHS_H_
#define BIASCHK_NUMERIC_EXP_LOG_PATHS_H_

// The fast paths' double-double values before the rounding test: hi + lo
// within a relative 2^-74 of exp(x) scaled by 2^-K (exp(x) = 2^K (hi + lo)),
// and of log(x). For finite x in [-745.2, 709.79] with |x| > 2^-54, and for
// finite x > 0 with x != 1.
void EXPFASTDD(double x, double& hi, double& lo, int& K);
void LOGFASTDD(double x, double& hi, double& lo);

// EXP and LOG by the accurate path alone (special values as EXP and LOG).
double EXPACCURATE(double x);
double LOGACCURATE(double x);

// The fast paths with their rounding test, for the same arguments as the
// DD forms: true and the correctly rounded value in out, or false where EXP
// and LOG go on to the accurate path (the test failed, or exp(x) lies below
// the normal range).
bool EXPFAST(double x, double& out);
bool LOGFAST(double x, double& out);

// The quick paths, tried first. The sums before the rounding test: exp(x)
// = 2^K (hi + lo) within 3.72 * 2^-63 (absolute, of a value in [0.999,
// 2.001]) for |x| <= 708 (hi = lo = 0 beyond); log(x) = hi + lo within
// 2^-70.8 (absolute) for positive normal x (false for the others). With the
// rounding test: true and the correctly rounded value, or false where EXP
// and LOG go on to the paths above.
void EXPQUICKSUM(double x, double& hi, double& lo, int& K);
bool LOGQUICKSUM(double x, double& hi, double& lo);
bool EXPQUICK(double x, double& out);
bool LOGQUICK(double x, double& out);

#endif  // BIASCHK_NUMERIC_EXP_LOG_PATHS_H_
