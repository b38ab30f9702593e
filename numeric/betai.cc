// BETAI: the regularized incomplete beta function I_x(a, b), and BETACF, the
// continued fraction it rests on (Numerical Recipes' BETAI/BETACF, with the
// working values rescaled in every step).
//
// BETAILQUIET is the same evaluation without the two messages, for the
// converged quantile search, which runs only when a user asks for it and must
// not add a line to the console of such a run. BETAIPOINT is either, with
// the logarithms of the prefactor handed back: that search steps on from
// them.
//
// BETACF gives up on the published budget after ITMAX = 100 steps: then it
// says so on the console, once, and carries the same fraction on with the same
// convergence test, up to BETACF_STEP_LIMIT steps in all. The 100-step value
// is far off for shapes of 100000 and more (levels near the decision printed
// wrongly); the carried-on value converges for every count this tool accepts
// short of the very largest, where the limit keeps the cost bounded.
#include <cmath>

#include "numeric/exp_log.h"
#include "numeric/numeric.h"

namespace {

const char kBadX[] = "Bad x in routine BETAI";
const char kNoConvergence[] = "a or b too big, or ITMAX too small in BETACF.";

// The working values of the fraction between two of its steps.
struct FractionTerms {
  double Uprev;
  double Vprev;
  double U;
  double V;
};

// One step, m = step; true when it has converged. From the second step on V
// is 1, so that d * V is d exactly: with vIsOne the step takes that as given,
// which leaves every result as it was and saves two products a step.
template <bool vIsOne>
inline bool FractionStep(FractionTerms& f, double a, double b, double x, int step) {
  double m = step;
  double t = m + m;
  double d = (b - m) * m * x / (((a - 1) + t) * (t + a));
  double Ueven = d * f.Uprev + f.U;
  double Veven = d * f.Vprev + (vIsOne ? 1 : f.V);
  d = -(a + m) * ((a + b) + m) * x / (((a + 1) + t) * (t + a));
  double Uodd = d * f.U + Ueven;
  double Vodd = (vIsOne ? d : d * f.V) + Veven;
  double Uold = f.U;
  f.Uprev = Ueven / Vodd;
  f.Vprev = Veven / Vodd;
  f.U = Uodd / Vodd;
  f.V = 1;
  return std::fabs(f.U - Uold) < EPS * std::fabs(f.U);
}

// The fraction itself. tell says whether passing ITMAX steps is written to
// the console; the arithmetic is the same either way. The steps up to ITMAX
// and those after it run in loops of their own, so that the test for the
// message is not made at every step.
double Fraction(double a, double b, double x, bool tell) {
  FractionTerms f{1, 1, 1, 1 - (a + b) * x / (a + 1)};
  if (FractionStep<false>(f, a, b, x, 1)) return f.U;
  for (int step = 2; step <= ITMAX; ++step) {
    if (FractionStep<true>(f, a, b, x, step)) return f.U;
  }
  if (tell) NumericMessage(kNoConvergence);
  for (int step = ITMAX + 1; step <= BETACF_STEP_LIMIT; ++step) {
    if (FractionStep<true>(f, a, b, x, step)) return f.U;
  }
  return f.U;
}

// The logarithms of the prefactor at x, 0 < x < 1, the one place that
// computes them.
void PrefactorLogs(double a, double b, double x, const BetaLogs& logs, BetaPoint& point) {
  point.logX = LOG(x);
  point.log1mX = LOG(1 - x);
  point.logPrefactor = point.logX * a + point.log1mX * b + logs.ab - logs.a - logs.b;
}

// A point at which the prefactor's logarithms are not taken: x is 0 or 1,
// or outside [0, 1].
void NoLogs(BetaPoint& point) {
  point.logX = NAN;
  point.log1mX = NAN;
  point.logPrefactor = NAN;
}

// The evaluation itself; when point is given, the logarithms it takes on the
// way are left there for a caller that steps on from x (NaN where it takes
// none).
double Incomplete(double a, double b, double x, const BetaLogs& logs, bool tell, BetaPoint* point) {
  if (x < 0 || x > 1) {
    if (tell) NumericMessage(kBadX);
    if (point != nullptr) NoLogs(*point);
    return 0;
  }
  double k = 0;
  if (x != 0 && x != 1) {
    BetaPoint here;
    BetaPoint& at = point != nullptr ? *point : here;
    PrefactorLogs(a, b, x, logs, at);
    k = EXP(at.logPrefactor);
  } else if (point != nullptr) {
    NoLogs(*point);
  }
  double c = (a + 1) / ((a + b) + 2);
  if (c > x) return (Fraction(a, b, x, tell) * k) / a;
  return 1 - (Fraction(b, a, 1 - x, tell) * k) / b;
}

}  // namespace

double BETACF(double a, double b, double x) { return Fraction(a, b, x, true); }

BetaLogs BETALOGS(double a, double b) { return BetaLogs{LOGGAM(a + b), LOGGAM(a), LOGGAM(b)}; }

double BETAIL(double a, double b, double x, const BetaLogs& logs) {
  return Incomplete(a, b, x, logs, true, nullptr);
}

double BETAILQUIET(double a, double b, double x, const BetaLogs& logs) {
  return Incomplete(a, b, x, logs, false, nullptr);
}

double BETAIPOINT(double a, double b, double x, const BetaLogs& logs, bool tell, BetaPoint& point) {
  point.x = x;
  point.value = Incomplete(a, b, x, logs, tell, &point);
  return point.value;
}

double BETAI(double a, double b, double x) {
  if (x < 0 || x > 1 || x == 0 || x == 1) {
    // The prefactor is not needed; skip the three log-gammas.
    return BETAIL(a, b, x, BetaLogs{0, 0, 0});
  }
  return BETAIL(a, b, x, BETALOGS(a, b));
}
