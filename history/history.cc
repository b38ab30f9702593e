// The pooled test of a supplier's lots: the law of S by convolution, its
// tails by tilting, the common ratio and its lower bounds by bisection.
#include "history/history.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "numeric/binomprob.h"
#include "numeric/exp_log.h"
#include "text/textio.h"

const double HistoryBoundLevels[kHistoryBounds] = {0.10, 0.05, 0.01};

namespace {

// A mass below this share of the largest is left out of a law.
constexpr double kCut = 1e-300;

// ln(1 + x) for x > -1, to a few ulps (the quotient corrects the rounding
// of 1 + x).
double LogOnePlus(double x) {
  const double u = 1 + x;
  if (u == 1) return x;
  return LOG(u) * (x / (u - 1));
}

double Share(const HistoryLot& lot, double theta) {
  const double c = theta * static_cast<double>(lot.nc);
  return c / (c + static_cast<double>(lot.ns));
}

long long Trials(const HistoryLot& lot) { return lot.ds + lot.dc; }

// P(S = first + j) = mass[j] e^logScale.
struct Law {
  std::vector<double> mass;
  long long first = 0;
  double logScale = 0;
  double theta = 1;
};

long long LastOf(const Law& law) { return law.first + static_cast<long long>(law.mass.size()) - 1; }

// The law of S at theta: the lots' binomials convolved one by one.
Law LawAt(const HistoryLot* lots, std::size_t count, double theta) {
  Law law;
  law.theta = theta;
  law.mass.assign(1, 1.0);
  std::vector<double> lot;
  std::vector<double> next;
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    PollInterruption();
    const double r = Share(lots[i], theta);
    long long mode = static_cast<long long>(std::floor((static_cast<double>(t) + 1) * r));
    if (mode > t) mode = t;
    const double top = BINOMPROB(t, mode, r);
    long long lo = mode, hi = mode;
    while (lo > 0 && BINOMPROB(t, lo - 1, r) >= top * kCut) --lo;
    while (hi < t && BINOMPROB(t, hi + 1, r) >= top * kCut) ++hi;
    lot.resize(static_cast<std::size_t>(hi - lo + 1));
    for (long long k = lo; k <= hi; ++k)
      lot[static_cast<std::size_t>(k - lo)] = BINOMPROB(t, k, r) / top;
    next.assign(law.mass.size() + lot.size() - 1, 0.0);
    for (std::size_t a = 0; a < law.mass.size(); ++a) {
      const double m = law.mass[a];
      if (m == 0) continue;
      double* out = next.data() + a;
      for (std::size_t b = 0; b < lot.size(); ++b) out[b] += m * lot[b];
    }
    double largest = 0;
    for (const double m : next) largest = m > largest ? m : largest;
    std::size_t from = 0, to = next.size();
    while (next[from] < largest * kCut) ++from;
    while (next[to - 1] < largest * kCut) --to;
    law.mass.assign(next.begin() + static_cast<std::ptrdiff_t>(from),
                    next.begin() + static_cast<std::ptrdiff_t>(to));
    for (double& m : law.mass) m /= largest;
    law.first += lo + static_cast<long long>(from);
    law.logScale += LOG(top) + LOG(largest);
  }
  return law;
}

// sum t_i ln((theta nc_i + ns_i)/(theta0 nc_i + ns_i)), each term by its
// logarithm of 1 plus a small share.
double LogNormShift(const HistoryLot* lots, std::size_t count, double theta0, double theta) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    const double nc = static_cast<double>(lots[i].nc), ns = static_cast<double>(lots[i].ns);
    sum += static_cast<double>(t) * LogOnePlus((theta - theta0) * nc / (theta0 * nc + ns));
  }
  return sum;
}

// P(S >= s | theta), or with mid the mid-p tail P(S > s) + P(S = s)/2, from
// the law at theta0 >= theta, summed from the far end.
double TiltedTail(const Law& law, const HistoryLot* lots, std::size_t count, double theta,
                  long long s, bool mid) {
  const long long last = LastOf(law);
  if (s > last) return 0;
  const double a = theta == law.theta ? 0 : LOG(theta / law.theta);
  const long long start = s > law.first ? s : law.first;
  double sum = 0;
  for (long long k = last; k >= start; --k) {
    double w = law.mass[static_cast<std::size_t>(k - law.first)];
    if (a != 0) w *= EXP(static_cast<double>(k - s) * a);
    if (mid && k == s) w *= 0.5;
    sum += w;
  }
  if (sum == 0) return 0;
  const double shift = theta == law.theta ? 0 : LogNormShift(lots, count, law.theta, theta);
  return EXP(law.logScale + static_cast<double>(s) * a - shift + LOG(sum));
}

// P(S = sum t_i | theta) = prod pi_i(theta)^t_i.
double AllTail(const HistoryLot* lots, std::size_t count, double theta) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    const double nc = static_cast<double>(lots[i].nc), ns = static_cast<double>(lots[i].ns);
    sum -= static_cast<double>(t) * LogOnePlus(ns / (theta * nc));
  }
  return EXP(sum);
}

// The tail at theta that the bounds solve for: tilted from law, or, when
// s = sum t_i, the closed form (whose mid-p tail is half of it).
struct TailSource {
  const HistoryLot* lots;
  std::size_t count;
  const Law* law;  // null when s = sum t_i
  long long s;
};

double TailAt(const TailSource& source, double theta, bool mid) {
  if (source.law == nullptr) {
    const double all = AllTail(source.lots, source.count, theta);
    return mid ? all / 2 : all;
  }
  return TiltedTail(*source.law, source.lots, source.count, theta, source.s, mid);
}

// Bisection in ln theta to a relative width of 1e-12: below the answer at
// lo, at or above it at hi.
double Bisect(double lo, double hi, const TailSource& source, bool mid, double alpha) {
  while (hi - lo > 1e-12 * hi) {
    const double m = std::sqrt(lo * hi);
    if (!(m > lo && m < hi)) break;
    if (TailAt(source, m, mid) < alpha) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return std::sqrt(lo * hi);
}

// theta_L with tail(theta_L) = alpha, the tail rising in theta; hi a theta
// where the tail is at least alpha.
double LowerBound(const TailSource& source, bool mid, double alpha, double hi) {
  double lo = hi;
  for (int halvings = 0; TailAt(source, lo, mid) >= alpha; ++halvings) {
    if (halvings == 2000) return 0;
    hi = lo;
    lo /= 2;
  }
  return Bisect(lo, hi, source, mid, alpha);
}

// The conditional maximum-likelihood ratio: sum t_i pi_i(theta) = s.
double RatioEstimate(const HistoryLot* lots, std::size_t count, long long s) {
  auto expected = [&](double theta) {
    double e = 0;
    for (std::size_t i = 0; i < count; ++i) {
      e += static_cast<double>(Trials(lots[i])) * Share(lots[i], theta);
    }
    return e;
  };
  const double target = static_cast<double>(s);
  double lo = 1, hi = 1;
  while (expected(lo) > target) lo /= 2;
  while (expected(hi) < target) hi *= 2;
  while (hi - lo > 1e-15 * hi) {
    const double m = std::sqrt(lo * hi);
    if (!(m > lo && m < hi)) break;
    if (expected(m) < target) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return std::sqrt(lo * hi);
}

}  // namespace

HistoryResult ComputeHistory(const HistoryLot* lots, std::size_t count) {
  HistoryResult result;
  result.lots = static_cast<long long>(count);
  double logNone = 0;  // ln P(S = 0 | theta = 1)
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    ++result.lotsUsed;
    result.dcTotal += lots[i].dc;
    result.tTotal += t;
    const double p = Share(lots[i], 1);
    result.dcExpected += static_cast<double>(t) * p;
    logNone -= static_cast<double>(t) *
               LogOnePlus(static_cast<double>(lots[i].nc) / static_cast<double>(lots[i].ns));
  }
  const long long s = result.dcTotal;
  if (result.lotsUsed == 0) {
    result.exactLevel = 1;
    result.midpLevel = 0.5;
    result.ratio = std::nan("");
    for (int b = 0; b < kHistoryBounds; ++b) {
      result.exactLower[b] = result.midpLower[b] = std::nan("");
    }
    return result;
  }
  if (s == 0) {
    // Every bound is 0; the mid-p level is at least 1/2, so 1 less half a
    // mass keeps its digits.
    result.exactLevel = 1;
    result.midpLevel = 1 - EXP(logNone) / 2;
    result.ratio = 0;
    return result;
  }
  if (s == result.tTotal) {
    result.ratio = INFINITY;
    const TailSource source = {lots, count, nullptr, s};
    result.exactLevel = TailAt(source, 1, false);
    result.midpLevel = TailAt(source, 1, true);
    for (int b = 0; b < kHistoryBounds; ++b) {
      const double alpha = HistoryBoundLevels[b];
      for (int mid = 0; mid < 2; ++mid) {
        double hi = 1;
        while (TailAt(source, hi, mid != 0) < alpha) hi *= 2;
        (mid ? result.midpLower : result.exactLower)[b] = LowerBound(source, mid != 0, alpha, hi);
      }
    }
    return result;
  }
  result.ratio = RatioEstimate(lots, count, s);
  const Law law = LawAt(lots, count, result.ratio);
  const TailSource source = {lots, count, &law, s};
  if (result.ratio >= 1) {
    result.exactLevel = TailAt(source, 1, false);
    result.midpLevel = TailAt(source, 1, true);
  } else {
    const Law atOne = LawAt(lots, count, 1);
    result.exactLevel = TiltedTail(atOne, lots, count, 1, s, false);
    result.midpLevel = TiltedTail(atOne, lots, count, 1, s, true);
  }
  // At the estimate the exact tail is at least 1/2 and the mid-p one at
  // least 1/4 (the median of a sum of independent trials is its mean when
  // that is whole), so every bound lies at or below it.
  for (int b = 0; b < kHistoryBounds; ++b) {
    result.exactLower[b] = LowerBound(source, false, HistoryBoundLevels[b], result.ratio);
    result.midpLower[b] = LowerBound(source, true, HistoryBoundLevels[b], result.ratio);
  }
  return result;
}
