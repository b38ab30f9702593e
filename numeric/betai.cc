// BETAI: the regularized incomplete beta function I_x(a, b), and BETACF, the
// continued fraction it rests on (Numerical Recipes' BETAI/BETACF, with the
// working values rescaled in every step).
//
// BETACF gives up on the published budget after ITMAX = 100 steps: then it
// says so on the console, once, and carries the same fraction on with the same
// convergence test, up to BETACF_STEP_LIMIT steps in all. The 100-step value
// is far off for shapes of 100000 and more (levels near the decision printed
// wrongly); the carried-on value converges for every count this tool accepts
// short of the very largest, where the limit keeps the cost bounded.
#include <cmath>

#include "numeric/numeric.h"

namespace {

const char kBadX[] = "Bad x in routine BETAI";
const char kNoConvergence[] = "a or b too big, or ITMAX too small in BETACF.";

}  // namespace

double BETACF(double a, double b, double x) {
  double Uprev = 1;
  double Vprev = 1;
  double U = 1;
  double V = 1 - (a + b) * x / (a + 1);
  for (int step = 1; step <= BETACF_STEP_LIMIT; ++step) {
    double m = step;
    double t = m + m;
    double d = (b - m) * m * x / (((a - 1) + t) * (t + a));
    double Ueven = d * Uprev + U;
    double Veven = d * Vprev + V;
    d = -(a + m) * ((a + b) + m) * x / (((a + 1) + t) * (t + a));
    double Uodd = d * U + Ueven;
    double Vodd = d * V + Veven;
    double Uold = U;
    Uprev = Ueven / Vodd;
    Vprev = Veven / Vodd;
    U = Uodd / Vodd;
    V = 1;
    if (std::fabs(U - Uold) < EPS * std::fabs(U)) return U;
    if (step == ITMAX) NumericMessage(kNoConvergence);
  }
  return U;
}

BetaLogs BETALOGS(double a, double b) {
  return BetaLogs{LOGGAM(a + b), LOGGAM(a), LOGGAM(b)};
}

double BETAIL(double a, double b, double x, const BetaLogs& logs) {
  if (x < 0 || x > 1) {
    NumericMessage(kBadX);
    return 0;
  }
  double k = 0;
  if (x != 0 && x != 1) {
    k = std::exp(std::log(x) * a + std::log(1 - x) * b + logs.ab - logs.a -
                 logs.b);
  }
  double c = (a + 1) / ((a + b) + 2);
  if (c > x) return (BETACF(a, b, x) * k) / a;
  return 1 - (BETACF(b, a, 1 - x) * k) / b;
}

double BETAI(double a, double b, double x) {
  if (x < 0 || x > 1 || x == 0 || x == 1) {
    // The prefactor is not needed; skip the three log-gammas.
    return BETAIL(a, b, x, BetaLogs{0, 0, 0});
  }
  return BETAIL(a, b, x, BETALOGS(a, b));
}
