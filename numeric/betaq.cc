// BETAQ: the alpha-quantile of the Beta(a, b) distribution, the x at which
// BETAI(a, b, x) reaches alpha.
//
// A fixed budget, not a tolerance: a start from the normal approximation of
// Beta(a, b) (or an end of [0, 1] for the outer levels), a bracketing walk in
// steps of 0.05, six bisection steps and six false-position steps, and the
// last point evaluated is the answer. At most 32 evaluations of BETAI. The
// threshold tables printed by the tool rest on exactly this search; a sharper
// inverse would print other digits.
#include <cmath>

#include "numeric/betaq_search.h"
#include "numeric/numeric.h"

namespace {

// The search itself, over any evaluation of I(x) = BETAI(a, b, x).
template <class Eval>
double Search(double alpha, double a, double b, Eval I) {
  if (a == 1 && b == 1) return alpha;  // uniform: the quantile is the level

  double xlo = 0, flo = 0, xhi = 1, fhi = 1;
  double x0 = 0;
  const SearchStart start = StartOfSearch(alpha, a, b, &x0);
  bool upward = start == SearchStart::kUpFromZero;
  if (start == SearchStart::kAtNormalPoint) {
    double f0 = I(x0);
    if (f0 > alpha) {
      xhi = x0;
      fhi = f0;
      upward = false;
    } else {
      xlo = x0;
      flo = f0;
      upward = true;
    }
  }

  if (upward) {
    for (;;) {
      double candidate = xlo + kSearchWalkStep < 1 ? xlo + kSearchWalkStep : 1;
      if (!(candidate < 1)) {
        xhi = 1;
        fhi = 1;
        break;
      }
      xhi = candidate;
      fhi = I(xhi);
      if (fhi == alpha) return xhi;
      if (fhi > alpha) break;
      xlo = xhi;
      flo = fhi;
    }
  } else {
    for (;;) {
      double candidate = xhi - kSearchWalkStep > 0 ? xhi - kSearchWalkStep : 0;
      if (!(candidate > 0)) {
        xlo = 0;
        flo = 0;
        break;
      }
      xlo = candidate;
      flo = I(xlo);
      if (flo == alpha) return xlo;
      if (flo < alpha) break;
      xhi = xlo;
      fhi = flo;
    }
  }

  double xm = 0;
  for (int step = 0; step < kSearchBisectionSteps + kSearchFalsePositionSteps; ++step) {
    if (step < kSearchBisectionSteps) {
      xm = (xlo + xhi) * 0.5;
    } else {
      xm = ((alpha - flo) * (xhi - xlo)) / (fhi - flo) + xlo;
    }
    double fm = I(xm);
    double d = fm - alpha;
    if (std::fabs(d) < TINY) return xm;
    if (d > 0) {
      xhi = xm;
      fhi = fm;
    } else {
      xlo = xm;
      flo = fm;
    }
  }
  return xm;
}

}  // namespace

double BETAQ(double alpha, double a, double b) {
  if (a == 1 && b == 1) return alpha;
  return BETAQL(alpha, a, b, BETALOGS(a, b));
}

double BETAQL(double alpha, double a, double b, const BetaLogs& logs) {
  return Search(alpha, a, b, [&](double x) { return BETAIL(a, b, x, logs); });
}

BetaPoint BETAQPOINT(double alpha, double a, double b, const BetaLogs& logs, bool tell) {
  // Every way out of the search returns the point it evaluated last, but
  // the uniform shortcut, which evaluates none. Each evaluation leaves its
  // logarithms in the point, where the evaluation has them anyway.
  BetaPoint last = {NAN, NAN, NAN, NAN, NAN};
  const double x =
      Search(alpha, a, b, [&](double at) { return BETAIPOINT(a, b, at, logs, tell, last); });
  if (!(last.x == x)) last = BetaPoint{x, NAN, NAN, NAN, NAN};
  return last;
}

double BETAQPLAIN(double alpha, double a, double b) {
  return Search(alpha, a, b, [&](double x) { return BETAI(a, b, x); });
}
