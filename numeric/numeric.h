// Special functions under the bias tests: log-gamma, the normal quantile, the
// regularized incomplete beta with its continued fraction, and the search that
// inverts it. All in IEEE double precision, pure functions of their arguments;
// their only output is the two console messages, passed through
// NumericMessage so that the program (and tests) decide where they go.
#ifndef BIASCHK_NUMERIC_NUMERIC_H_
#define BIASCHK_NUMERIC_NUMERIC_H_

// ln Gamma(v) for v > 0 (Lanczos, six terms).
double LOGGAM(double v);

// Lower-tail standard normal quantile (Abramowitz and Stegun 26.2.23); 0 for p
// outside (0, 1) and for p = 0.5.
double NORMQ(double p);

// The three log-gamma values of BETAI's prefactor for one pair of shapes:
// LOGGAM(a + b), LOGGAM(a), LOGGAM(b). They depend on the shapes alone, so a
// search over x computes them once.
struct BetaLogs {
  double ab;
  double a;
  double b;
};
BetaLogs BETALOGS(double a, double b);

// Iteration budget of the continued fraction: ITMAX steps before the console
// is told, then the same fraction carried on up to BETACF_STEP_LIMIT steps.
constexpr int ITMAX = 100;
constexpr int BETACF_STEP_LIMIT = 100000;
// The fraction's stopping test: a step that changes it by less than EPS of
// its value ends it. A fixed value of the routine, not a setting: every
// printed level and threshold depends on where the fraction stops, so it is
// kept as the routine has always had it (about single precision, which is
// what the three printed decimals need), not tightened to double's.
constexpr double EPS = 3e-7;

// The continued fraction behind BETAI: I_x(a, b) = BETACF(a, b, x) * k / a.
double BETACF(double a, double b, double x);

// Regularized incomplete beta I_x(a, b), a > 0, b > 0. An x outside [0, 1]
// gives a console message and 0.
double BETAI(double a, double b, double x);

// BETAI with the prefactor's log-gamma values already at hand; the same
// operations in the same order, so the same bits as BETAI.
double BETAIL(double a, double b, double x, const BetaLogs& logs);

// BETAIL without its two console messages: the same operations, the same
// bits, and for an x outside [0, 1] the same 0, silently. For searches that
// run only on request and must leave the console as it is.
double BETAILQUIET(double a, double b, double x, const BetaLogs& logs);

// One evaluation of BETAI with the logarithms taken on the way, for a search
// that steps on from the point x, left in point and the value returned:
// value = BETAI(a, b, x) to the bit, logX = ln x, log1mX = ln(1 - x),
// logPrefactor = ln(x^a (1 - x)^b / B(a, b)), the exponent of BETAI's
// prefactor. The logarithms are NaN where BETAI takes none (x = 0, x = 1, x
// outside [0, 1]). tell: whether the two console messages are written
// (BETAIL) or not (BETAILQUIET).
struct BetaPoint {
  double x;
  double value;
  double logX;
  double log1mX;
  double logPrefactor;
};
double BETAIPOINT(double a, double b, double x, const BetaLogs& logs, bool tell, BetaPoint& point);

// What the quantile search takes for zero: a normal-approximation start
// within TINY of 0 or 1 sends the walk from that end instead, and a point
// whose value is within TINY of the level ends the search there. About the
// smallest normal single-precision number; fixed, as EPS is, because the
// search's answers (and so the printed thresholds) depend on it.
constexpr double TINY = 1.17577e-37;

// The x in [0, 1] at which BETAI(a, b, x) reaches alpha, by a fixed budget of
// walk, bisection and false-position steps. BETAQ evaluates through BETAIL
// with the log-gamma values computed once per call; BETAQPLAIN evaluates every
// point through BETAI itself. Both give the same bits.
double BETAQ(double alpha, double a, double b);
double BETAQPLAIN(double alpha, double a, double b);

// BETAQ with the log-gamma values of its shapes already at hand (logs =
// BETALOGS(a, b)), for a caller that searches one pair of shapes at several
// levels; the same bits as BETAQ.
double BETAQL(double alpha, double a, double b, const BetaLogs& logs);

// The searches of BETAQL for a few rows of shapes at once, each row at the
// same levels, run in lockstep with the continued fractions of several points
// side by side in vector lanes: the same bits as BETAQL(levels[l], a, b,
// logs) for every row and level, in quantiles[l]. Silent: a row whose search
// would write a console message (a fraction past ITMAX steps, a point outside
// [0, 1]) is given up, searched = false, and its quantiles are to be taken
// from BETAQL, which writes the messages where they belong. width: the lanes
// to run in, as BETAQLANESFOR gives them (1 runs the same state machines one
// point at a time). At most BETAQ_MOST_ROWS rows and BETAQ_MOST_LEVELS
// levels; more are not searched.
constexpr int BETAQ_MOST_ROWS = 8;
constexpr int BETAQ_MOST_LEVELS = 8;
struct BetaRowSearch {
  double a;
  double b;
  BetaLogs logs;
  bool searched;
  double quantiles[BETAQ_MOST_LEVELS];
  // BETAQPOINT's answer at each level: the same quantile with the search's
  // last evaluation, for a sharper search to start from.
  BetaPoint points[BETAQ_MOST_LEVELS];
};
void BETAQROWS(const double* levels, int levelCount, BetaRowSearch* rows, int rowCount, int width);
// How many times BETAQROWS has run since the process began: for the tests
// that the rows of the tests to come are searched in one run with a test's.
unsigned long BetaRowRunCount();

// BETAILQUIET(a, b, xs[i], logs) for every i below count, into values[i],
// the evaluations side by side in lanes of the width (as BETAQROWS takes
// it): the same bits.
void BETAILQUIETPOINTS(double a, double b, const BetaLogs& logs, const double* xs, double* values,
                       int count, int width);

// The lane width of the threshold searches: BETAQLANESFROM of the setting
// BIASCHK_LANES, read once. 1 means the serial BETAQL.
int BETAQLANES();
// The width a setting gives on this machine: "1", "2", "4" or "8", the
// widest the processor has at or below it; no setting (or one that is not
// a count) the widest there is.
int BETAQLANESFROM(const char* setting);
// The same for a count asked for: the widest width at or below it that this
// machine has; 0 or less for the widest there is.
int BETAQLANESFOR(int asked);

// BETAQL's answer (the x of the result, the same bits) with the evaluation
// the search made there, its last one, and that point's logarithms as
// BETAIPOINT gives them, so that a sharper search can start from it without
// evaluating it again. Where the search evaluates nothing
// (the uniform shortcut), value and the logarithms are NaN. tell as for
// BETAIPOINT.
BetaPoint BETAQPOINT(double alpha, double a, double b, const BetaLogs& logs, bool tell);

// The x at which BETAI(a, b, x) reaches alpha, searched to convergence: the
// threshold (1 - x)/x within a relative 1e-6 of the one at which BETAI equals
// alpha. Silent. 0 for alpha <= 0, 1 for alpha >= 1, NaN for a NaN level and
// for shapes that are not positive.
double BETAINV(double alpha, double a, double b);

// BETAINV from the fixed-budget answer already at hand: start =
// BETAQPOINT(alpha, a, b, logs, ...) with logs = BETALOGS(a, b). The same
// bits as BETAINV(alpha, a, b), which starts there itself.
double BETAINVFROM(double alpha, double a, double b, const BetaLogs& logs, const BetaPoint& start);

// BETAINVFROM with the logarithm of its tail level at hand: target =
// LOG(alpha) for alpha <= 0.5, LOG(1 - alpha) above, for a caller that
// inverts the same few levels over and over. The same bits.
double BETAINVTAIL(double alpha, double target, double a, double b, const BetaLogs& logs,
                   const BetaPoint& start);

// Where the two console messages of the routines go. The default writes to
// standard output; the program routes them through its console, set once by
// the driver at the run's start. Set, not handed down: the routines take
// doubles and return one, and a sink among their parameters would change
// every one of them and every caller.
using NumericMessageSink = void (*)(const char* text);
void SetNumericMessageSink(NumericMessageSink sink);
void NumericMessage(const char* text);

// How many messages the routines have written so far. A caller that keeps a
// result for reuse keeps only one whose computation wrote none: a message
// belongs on the console each time the computation that raises it runs.
unsigned long NumericMessageCount();

#endif  // BIASCHK_NUMERIC_NUMERIC_H_
