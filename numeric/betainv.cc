// BETAINV: the alpha-quantile of the Beta(a, b) distribution carried to
// convergence, the x at which BETAI(a, b, x) reaches alpha. Beside the
// fixed-budget BETAQ, for users who ask for thresholds they can rely on.
//
// Method. The start is BETAQ's own answer, whose evaluation that search has
// just made: the program computes both, and the fixed budget's twelve
// refinement steps mostly leave the answer within a Newton step of
// convergence, so the converged row costs little beside the printed one.
// Where that search evaluates nothing (the uniform shortcut), the start is
// Abramowitz and Stegun 26.5.22 when both shapes are at least 1, otherwise
// the two power-law ends of the density (as in Numerical Recipes'
// invbetai). Then safeguarded Newton steps on the logarithm of the smaller
// tail,
//   G(x) = ln I(x) - ln alpha              for alpha <= 0.5,
//   G(x) = ln(1 - I(x)) - ln(1 - alpha)    for alpha > 0.5,
// so that the lower levels, where the tail is small, are met relative to
// their size. A step moves ln x when x <= 0.5 and ln(1 - x) above: every
// point stays strictly inside (0, 1), and the step is exact where I is a
// power of x or of 1 - x, as it is near an end when a shape is below 1.
// The slope comes from the logarithms of BETAI's prefactor that each
// evaluation takes anyway (for the start, taken once for the answer), not
// from new ones.
// Every evaluated point narrows a bracket [lo, hi] with I(lo) < alpha <=
// I(hi), first [0, 1]. A Newton point outside the bracket is replaced by the
// bracket's middle, taken geometrically where the bracket spans more than a
// factor 2 towards an end, so tiny quantiles are reached in few halvings. A
// Newton step longer than half the one two steps before means the steps
// have stalled; then the bracket is halved as well, its far end first drawn
// in to four Newton steps from x.
//
// I is the program's own incomplete beta, evaluated without its messages
// (BETAIPOINT, not telling): the bits of BETAI, its fraction carried to
// convergence, and no console message, since this search runs only on
// request and must not add a line to the console. A start handed in from
// the program's printed search carries the same bits, whether that search
// spoke or not.
// The answer is therefore where the program's levels reach alpha; it departs
// from the exact quantile by BETAI's own error (the fraction's tolerance EPS
// and LOGGAM's approximation, up to a relative 1.5e-7 in the threshold at
// shapes of ten million), which the tests measure against high-precision
// references. BETAI is not smooth below about 1e-8 of its value (the
// fraction stops after a varying number of steps), hence the stall rule.
//
// Tolerance: the search stops when a Newton step moves x by at most 1e-9 of
// the nearer end's distance min(x, 1 - x), or when the bracket has closed to
// that width; the threshold (1 - x)/x, whose relative error is
// |dx| / (x (1 - x)), then lies within a few 1e-9 of where BETAI reaches
// alpha. Within about 1e-6 of 1 that width falls under the spacing of
// doubles; there a width of 4 DBL_EPSILON (8 units of the last place) ends
// the search, about the closest a double x comes, and the threshold is only
// as good as 1 - x allows (for 1 - x below 1e-9, worse than 1e-6). An exact
// hit I(x) = alpha ends it at once.
//
// Where it stops: after at most kMaxSteps Newton or halving steps, each
// evaluating I but the first from the fixed-budget answer. At the cap (not
// reached in 300000 random searches over shapes 0.5 to 1e7 and levels 1e-12
// to 1 - 1e-12, which took 0 to 19 evaluations beyond the fixed-budget
// search, 3.2 on average; the table's levels for ds up to 5000 and dc up to
// 100 take at most 4, 0.16 on average) it returns the evaluated point
// whose G lies nearest 0; that point lies in the bracket. A quantile below
// the least positive double comes back as 0 (after some 50 halvings through
// the subnormal numbers), one closer to 1 than any double below it as 1.
// Levels outside (0, 1) give 0 or 1, a NaN level or a shape that is not
// positive gives NaN. Nothing is printed.
#include <cfloat>
#include <cmath>

#include "numeric/exp_log.h"
#include "numeric/numeric.h"

namespace {

// Newton needs a few steps from the start; the cap leaves room for about 60
// halvings of the bracket as well.
const int kMaxSteps = 100;
const double kStepTolerance = 1e-9;
const double kEndSpacing = 4 * DBL_EPSILON;

// A first guess of the quantile. Only its closeness matters, not its bits.
double Start(double alpha, double a, double b) {
  if (a >= 1 && b >= 1) {
    double y = -NORMQ(alpha);  // the normal quantile of the upper tail
    double lambda = (y * y - 3) / 6;
    double ra = 1 / (2 * a - 1);
    double rb = 1 / (2 * b - 1);
    double h = 2 / (ra + rb);
    double w = y * std::sqrt(h + lambda) / h - (rb - ra) * (lambda + 5.0 / 6 - 2 / (3 * h));
    return a / (a + b * EXP(2 * w));
  }
  // I(x) is about x^a / (a W) near 0 and 1 - (1 - x)^b / (b W) near 1, with
  // the mass W split between the two ends in these proportions.
  double s = a + b;
  double lowEnd = EXP(LOG(a / s) * a) / a;
  double highEnd = EXP(LOG(b / s) * b) / b;
  double w = lowEnd + highEnd;
  if (alpha < lowEnd / w) return EXP(LOG(a * w * alpha) / a);
  return 1 - EXP(LOG(b * w * (1 - alpha)) / b);
}

// The middle of the bracket: geometric towards an end that the bracket
// approaches by more than a factor 2, arithmetic otherwise.
double BracketMiddle(double lo, double hi) {
  if (lo > 0 && hi <= 0.5 && hi > 2 * lo) return std::sqrt(lo) * std::sqrt(hi);
  if (hi < 1 && lo >= 0.5 && 1 - lo > 2 * (1 - hi)) {
    return 1 - std::sqrt(1 - lo) * std::sqrt(1 - hi);
  }
  return (lo + hi) * 0.5;
}

}  // namespace

double BETAINV(double alpha, double a, double b) {
  if (std::isnan(alpha) || !(a > 0) || !(b > 0)) return std::nan("");
  if (alpha <= 0) return 0;
  if (alpha >= 1) return 1;
  const BetaLogs logs = BETALOGS(a, b);
  return BETAINVFROM(alpha, a, b, logs, BETAQPOINT(alpha, a, b, logs, false));
}

double BETAINVFROM(double alpha, double a, double b, const BetaLogs& logs, const BetaPoint& start) {
  return BETAINVTAIL(alpha, LOG(alpha <= 0.5 ? alpha : 1 - alpha), a, b, logs, start);
}

double BETAINVTAIL(double alpha, double target, double a, double b, const BetaLogs& logs,
                   const BetaPoint& start) {
  if (std::isnan(alpha) || !(a > 0) || !(b > 0)) return std::nan("");
  if (alpha <= 0) return 0;
  if (alpha >= 1) return 1;

  const bool lowerTail = alpha <= 0.5;  // target is the log of this tail's level

  double lo = 0;
  double hi = 1;
  // The fixed-budget answer, with its evaluation where the search made one.
  // Without a point inside (0, 1) the first guess of its own; one that
  // rounds to an end of [0, 1] means a quantile next to it: begin at the
  // nearest double inside.
  double x = start.x;
  BetaPoint at = start;
  bool evaluated = !std::isnan(start.value);
  if (!(x > 0 && x < 1)) {
    x = Start(alpha, a, b);
    evaluated = false;
    if (std::isnan(x)) x = 0.5;
    if (!(x > 0)) x = DBL_MIN;
    if (!(x < 1)) x = 1 - DBL_EPSILON / 2;
  }
  double best = x;
  double bestMiss = INFINITY;
  double lastStep = INFINITY;  // |next - x| of the step before
  double stepBefore = INFINITY;  // and of the one before that
  for (int step = 0; step < kMaxSteps; ++step) {
    if (!evaluated) BETAIPOINT(a, b, x, logs, false, at);
    evaluated = false;
    const double f = at.value;
    if (f == alpha) return x;
    if (f < alpha) {
      lo = x;
    } else {
      hi = x;
    }
    double tail = lowerTail ? f : 1 - f;
    const double logTail = LOG(tail);
    double miss = logTail - target;  // G(x)
    if (std::fabs(miss) < bestMiss) {
      bestMiss = std::fabs(miss);
      best = x;
    }

    // The Newton step in ln x or ln(1 - x). |dG/dx| is the density over
    // the tail; times x (or 1 - x) it is the prefactor over the tail and
    // over 1 - x (or x), taken in logarithms, those of the evaluation, so
    // that the step does not underflow where x nears the least double. A
    // tail of 0 (underflow) gives an infinite miss and a NaN step, which
    // the bracket test catches.
    if (!lowerTail) miss = -miss;  // G falls with x for the upper tail
    double next;
    if (x <= 0.5) {
      double du = -miss / EXP(at.logPrefactor - at.log1mX - logTail);
      next = x * EXP(du);
    } else {
      double dv = miss / EXP(at.logPrefactor - at.logX - logTail);
      next = 1 - (1 - x) * EXP(dv);
    }
    // x is never NaN, and neither it nor 1 - x a negative zero: the plain
    // comparison is fmin's result, without its call.
    double nearer = x < 1 - x ? x : 1 - x;
    double settled = nearer * kStepTolerance;
    if (settled < kEndSpacing * x) settled = kEndSpacing * x;
    if (std::fabs(next - x) <= settled) return next;

    // Newton steps shrink fast near a root of a smooth I. Where they land
    // outside the bracket, or stop shrinking (BETAI's fraction stops after
    // a varying number of steps, which leaves steps of about 1e-8 in I for
    // shapes in the millions, and Newton then hops across such a step), the
    // bracket is halved instead.
    if (!(next > lo && next < hi)) {
      next = BracketMiddle(lo, hi);
    } else if (!(std::fabs(next - x) <= 0.5 * stepBefore)) {
      // Stalled: halve the bracket, with a far end first drawn in to four
      // Newton steps from x, so one halving sets a near end there.
      double reach = 4 * std::fabs(next - x);
      next = BracketMiddle(std::fmax(lo, x - reach), std::fmin(hi, x + reach));
    }
    stepBefore = lastStep;
    lastStep = std::fabs(next - x);
    // A closed bracket, or no double left between x and the next point.
    if (hi - lo <= settled || next == x) return next;
    x = next;
  }
  return best;
}
