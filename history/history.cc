// The pooled test of a supplier's lots: the law of S by convolution, its
// tails by tilting, the common ratio and its lower bounds by bisection.
#include "history/history.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/binomprob.h"
#include "numeric/exp_log.h"
#include "text/textio.h"

const double HistoryBoundLevels[kHistoryBounds] = {0.10, 0.05, 0.01};

namespace {

// A mass below this share of the largest is left out of the pooled law.
// Every tail the test takes is summed from s on, s in the middle of the
// law (the estimate's) or below it (theta = 1 when the estimate lies below
// it), each term at most the mass at s tilted down: the masses left out
// weigh less than 1e-30 of any of those sums.
constexpr double kCut = 1e-40;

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

// Lots of the same sizes (ns, nc) share their pi_i(theta) at every theta,
// and binomials of one share convolve to one binomial of their summed
// trials: the lots used, those of one size pooled into the first of them
// where a size recurs.
std::vector<HistoryLot> PooledBySize(const HistoryLot* lots, std::size_t count) {
  std::vector<HistoryLot> pooled;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < count; ++i) {
    if (Trials(lots[i]) == 0) continue;
    pooled.push_back(lots[i]);
    order.push_back(order.size());
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return pooled[a].ns != pooled[b].ns ? pooled[a].ns < pooled[b].ns : pooled[a].nc < pooled[b].nc;
  });
  std::vector<bool> keep(pooled.size(), true);
  for (std::size_t j = 1; j < order.size(); ++j) {
    HistoryLot& first = pooled[order[j - 1]];
    const HistoryLot& lot = pooled[order[j]];
    if (lot.ns != first.ns || lot.nc != first.nc) continue;
    first.ds += lot.ds;
    first.dc += lot.dc;
    keep[order[j]] = false;
    order[j] = order[j - 1];
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pooled.size(); ++i) {
    if (keep[i]) pooled[kept++] = pooled[i];
  }
  pooled.resize(kept);
  return pooled;
}

// law convolved with the masses of other (from otherFirst, scaled by
// e^otherLogScale), cut and scaled to its largest again.
void Convolve(Law& law, const std::vector<double>& other, long long otherFirst,
              double otherLogScale, std::vector<double>& next) {
  next.assign(law.mass.size() + other.size() - 1, 0.0);
  // A look for a break or an end signal some every million products.
  const std::size_t rowsBetweenLooks =
      std::max<std::size_t>(1, (std::size_t{1} << 20) / other.size());
  for (std::size_t a = 0; a < law.mass.size(); ++a) {
    if (a % rowsBetweenLooks == rowsBetweenLooks - 1) PollInterruption();
    const double m = law.mass[a];
    if (m == 0) continue;
    double* out = next.data() + a;
    for (std::size_t b = 0; b < other.size(); ++b) out[b] += m * other[b];
  }
  double largest = 0;
  for (const double m : next) largest = m > largest ? m : largest;
  std::size_t from = 0, to = next.size();
  while (next[from] < largest * kCut) ++from;
  while (next[to - 1] < largest * kCut) --to;
  law.mass.assign(next.begin() + static_cast<std::ptrdiff_t>(from),
                  next.begin() + static_cast<std::ptrdiff_t>(to));
  for (double& m : law.mass) m /= largest;
  law.first += otherFirst + static_cast<long long>(from);
  law.logScale += otherLogScale + LOG(largest);
}

// Beyond this many binomials the laws are convolved in pairs, then pairs
// of those, so that the wide windows of the later sums meet few others.
constexpr std::size_t kMostInTurn = 1024;

// The law of S at theta: the lots' binomials convolved (one by one, or in
// pairs beyond kMostInTurn), lots as PooledBySize gives them.
Law LawAt(const HistoryLot* lots, std::size_t count, double theta) {
  Law law;
  law.theta = theta;
  law.mass.assign(1, 1.0);
  // In pairs: the laws of runs of 1, 2, 4, ... lots, each run twice the
  // next one's (as a binary counter's digits), a new lot's law merged with
  // the run before it while they are of one length: some log2(count) laws
  // at once.
  std::vector<Law> runs;
  std::vector<std::size_t> lengths;
  const bool inPairs = count > kMostInTurn;
  std::vector<double> lot;
  std::vector<double> next;
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    PollInterruption();
    long long lo = 0;
    const double top = LotMasses(t, Share(lots[i], theta), kCut, &lot, &lo);
    if (!inPairs) {
      Convolve(law, lot, lo, LOG(top), next);
      continue;
    }
    Law own;
    own.theta = theta;
    own.mass = lot;
    own.first = lo;
    own.logScale = LOG(top);
    runs.push_back(std::move(own));
    lengths.push_back(1);
    while (runs.size() > 1 && lengths[runs.size() - 2] == lengths.back()) {
      Law& earlier = runs[runs.size() - 2];
      const Law& later = runs.back();
      Convolve(earlier, later.mass, later.first, later.logScale, next);
      lengths[runs.size() - 2] *= 2;
      runs.pop_back();
      lengths.pop_back();
    }
  }
  if (!inPairs) return law;
  while (runs.size() > 1) {
    PollInterruption();
    Law& earlier = runs[runs.size() - 2];
    const Law& later = runs.back();
    Convolve(earlier, later.mass, later.first, later.logScale, next);
    runs.pop_back();
  }
  return runs.front();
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
  const double q = theta / law.theta;
  const long long start = s > law.first ? s : law.first;
  // sum_k mass_k q^(k - start), by Horner's rule from the far end.
  double sum = 0;
  for (long long k = last; k >= start; --k) {
    double w = law.mass[static_cast<std::size_t>(k - law.first)];
    if (mid && k == s) w *= 0.5;
    sum = sum * q + w;
  }
  if (sum == 0) return 0;
  const double shift = theta == law.theta ? 0 : LogNormShift(lots, count, law.theta, theta);
  return EXP(law.logScale + static_cast<double>(start) * a - shift + LOG(sum));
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

// theta with tail(theta) = alpha in [lo, hi], to a relative width of
// 1e-12: below alpha at lo (tailLo there, which may be 0), at or above it
// at hi (tailHi). By Illinois' rule on ln tail - ln alpha in ln theta (the
// false position, an end kept twice in a row weighed by half), a
// bisection every fourth step and wherever a tail is 0, so that it takes
// some ten tails where bisection alone takes forty.
double Solve(double lo, double tailLo, double hi, double tailHi, const TailSource& source, bool mid,
             double alpha) {
  const double target = LOG(alpha);
  double a = LOG(lo), b = LOG(hi);
  double fa = tailLo > 0 ? LOG(tailLo) - target : -INFINITY;
  double fb = LOG(tailHi) - target;
  int kept = 0;  // the end kept at the last step: -1 lo, 1 hi
  for (int step = 1; hi - lo > 1e-12 * hi; ++step) {
    double m = std::sqrt(lo * hi);
    if (step % 4 != 0 && std::isfinite(fa) && fb > fa) {
      const double c = b - fb * (b - a) / (fb - fa);
      const double at = EXP(c);
      if (at > lo && at < hi) m = at;
    }
    if (!(m > lo && m < hi)) break;
    const double tail = TailAt(source, m, mid);
    const double f = tail > 0 ? LOG(tail) - target : -INFINITY;
    if (tail < alpha) {
      lo = m;
      a = LOG(m);
      fa = f;
      if (kept == 1) fb /= 2;
      kept = 1;
    } else {
      hi = m;
      b = LOG(m);
      fb = f;
      if (kept == -1 && std::isfinite(fa)) fa /= 2;
      kept = -1;
    }
  }
  return std::sqrt(lo * hi);
}

// theta_L with tail(theta_L) = alpha, the tail rising in theta; hi a theta
// where the tail is at least alpha.
double LowerBound(const TailSource& source, bool mid, double alpha, double hi) {
  double lo = hi;
  double tailHi = TailAt(source, hi, mid), tailLo = tailHi;
  for (int halvings = 0; tailLo >= alpha; ++halvings) {
    if (halvings == 2000) return 0;
    hi = lo;
    tailHi = tailLo;
    lo /= 2;
    tailLo = TailAt(source, lo, mid);
  }
  return Solve(lo, tailLo, hi, tailHi, source, mid, alpha);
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

// ---- Whether the ratio is common.

// x ln(x/m), 0 at x = 0.
double XLogRatio(double x, double m) { return x > 0 ? x * LOG(x / m) : 0; }

// A lot's share of the deviance at dc = x, its expected count e of t.
double LotDeviance(double t, double x, double e) {
  return 2 * (XLogRatio(x, e) + XLogRatio(t - x, t - e));
}

// Rows of doubles, each of its own length, one after another in one array
// (a history may have a million lots: a vector each would take more than
// their figures).
template <typename T>
struct RowOf {
  T* first;
  T* last;
  T* begin() const { return first; }
  T* end() const { return last; }
  T* data() const { return first; }
  T& operator[](std::size_t x) const { return first[x]; }
};

struct Rows {
  std::vector<double> values;
  std::vector<std::size_t> start = {0};
  // A row of length values more, after the others.
  RowOf<double> Add(std::size_t length) {
    values.resize(values.size() + length);
    start.push_back(values.size());
    return (*this)[start.size() - 2];
  }
  RowOf<double> operator[](std::size_t i) {
    return {values.data() + start[i], values.data() + start[i + 1]};
  }
  RowOf<const double> operator[](std::size_t i) const {
    return {values.data() + start[i], values.data() + start[i + 1]};
  }
};

// What the walk and the draws share: the lots used, their deviances by dc
// and their masses by dc at the estimate, in their own scale (each lot's
// row from dc = 0 to t_i).
struct Lots {
  std::vector<long long> t;
  Rows deviance;
  Rows logMass;
  double observed;  // the observed G2, less the tolerance of a tie
};

// Each lot's masses relative to its largest, a row a lot.
void RelativeMasses(const Lots& lots, Rows& mass) {
  mass.values.reserve(lots.logMass.values.size());
  mass.start.reserve(lots.t.size() + 1);
  for (std::size_t i = 0; i < lots.t.size(); ++i) {
    double top = -INFINITY;
    for (const double m : lots.logMass[i]) top = m > top ? m : top;
    const RowOf<double> row = mass.Add(static_cast<std::size_t>(lots.t[i]) + 1);
    for (std::size_t x = 0; x < static_cast<std::size_t>(lots.t[i]) + 1; ++x) {
      row[x] = EXP(lots.logMass[i][x] - top);
    }
  }
}

// The number of tables of the lots' sizes with dc summing to s, up to a
// cap: the count by the lots one at a time, each count capped.
double TableCount(const std::vector<long long>& t, long long s, double cap) {
  std::vector<double> ways(static_cast<std::size_t>(s) + 1, 0.0), next;
  ways[0] = 1;
  long long after = 0;  // the trials of the lots not yet counted
  for (const long long ti : t) after += ti;
  for (const long long ti : t) {
    after -= ti;
    next.assign(ways.size(), 0.0);
    double run = 0;  // the sum of ways[k - ti .. k]
    double most = 0;  // the most ways to a sum the lots after may make up to s
    for (std::size_t k = 0; k < ways.size(); ++k) {
      run += ways[k];
      if (static_cast<long long>(k) > ti) run -= ways[k - static_cast<std::size_t>(ti) - 1];
      next[k] = run < cap ? run : cap;
      if (static_cast<long long>(k) >= s - after) most = std::max(most, next[k]);
    }
    ways.swap(next);
    // Each of those ways ends in at least one table of sum s.
    if (most >= cap) return cap;
  }
  return ways[static_cast<std::size_t>(s)];
}

// The exact level by walking the tables of sum s lot by lot, each step
// weighed by the lot's chance of its dc given the sum left (the law given
// S, free of theta), and a walk cut short where the lots after it settle
// it: where even their least deviance takes the table as far as observed
// (all of the branch counts) or their most leaves it short (none does).
struct Walk {
  const Lots* lots;
  long long s;
  std::vector<long long> after;  // sum t_j from lot i on, i up to k
  // By lot i from 0 to k and the sum r left to the lots from i on (r up
  // to the least of s and after[i]), row i at rowStart[i]: the law of the
  // sum of those lots, scaled to its largest (by scale[i], with lot i's
  // masses relative to their largest), and the least and most deviance
  // they may add.
  std::vector<std::size_t> rowStart;
  std::vector<double> law, least, most;
  std::vector<double> scale;
  Rows mass;  // each lot's, relative to its largest
  double far = 0, all = 0;
  long long visited = 0;
};

// The most entries the walk's rows may take: three doubles each, 48 MiB.
constexpr std::size_t kMostWalkEntries = std::size_t{1} << 21;

// Whether the walk's rows for lots of these trials take at most
// kMostWalkEntries entries.
bool WalkFits(const std::vector<long long>& t, long long s) {
  long long after = 0;
  double entries = 1;  // the row past the last lot
  for (std::size_t i = t.size(); i-- > 0;) {
    after += t[i];
    entries += static_cast<double>(std::min(s, after)) + 1;
  }
  return entries <= static_cast<double>(kMostWalkEntries);
}

// The rows, made from the last lot back, for lots that WalkFits.
void MakeWalkRows(Walk& w) {
  const Lots& lots = *w.lots;
  const std::size_t k = lots.t.size();
  w.after.assign(k + 1, 0);
  for (std::size_t i = k; i-- > 0;) w.after[i] = w.after[i + 1] + lots.t[i];
  w.rowStart.assign(k + 2, 0);
  for (std::size_t i = 0; i <= k; ++i) {
    w.rowStart[i + 1] = w.rowStart[i] + static_cast<std::size_t>(std::min(w.s, w.after[i])) + 1;
  }
  const std::size_t entries = w.rowStart[k + 1];
  w.law.assign(entries, 0.0);
  w.least.assign(entries, 0.0);
  w.most.assign(entries, 0.0);
  w.scale.assign(k + 1, 1.0);
  RelativeMasses(lots, w.mass);
  w.law[w.rowStart[k]] = 1;
  for (std::size_t i = k; i-- > 0;) {
    PollInterruption();
    const long long high = std::min(w.s, w.after[i]), nextHigh = std::min(w.s, w.after[i + 1]);
    const double* nextLaw = w.law.data() + w.rowStart[i + 1];
    const double* nextLeast = w.least.data() + w.rowStart[i + 1];
    const double* nextMost = w.most.data() + w.rowStart[i + 1];
    double* law = w.law.data() + w.rowStart[i];
    double largest = 0;
    for (long long r = 0; r <= high; ++r) {
      const long long from = r > nextHigh ? r - nextHigh : 0;
      const long long to = r < lots.t[i] ? r : lots.t[i];
      double sum = 0, least = INFINITY, most = -INFINITY;
      for (long long x = from; x <= to; ++x) {
        const std::size_t rest = static_cast<std::size_t>(r - x);
        sum += w.mass[i][static_cast<std::size_t>(x)] * nextLaw[rest];
        const double d = lots.deviance[i][static_cast<std::size_t>(x)];
        least = std::min(least, d + nextLeast[rest]);
        most = std::max(most, d + nextMost[rest]);
      }
      law[r] = sum;
      largest = sum > largest ? sum : largest;
      w.least[w.rowStart[i] + static_cast<std::size_t>(r)] = least;
      w.most[w.rowStart[i] + static_cast<std::size_t>(r)] = most;
    }
    if (largest > 0) {
      for (long long r = 0; r <= high; ++r) law[r] /= largest;
    }
    w.scale[i] = largest;
  }
}

// A step of the walk: lot i with r left, the deviance so far g2 and the
// chance of the way so far, and the next dc of lot i to take (to the most
// it may have).
struct WalkStep {
  std::size_t i;
  long long r;
  double g2, chance;
  long long x, to;
};

// Settles the step where the lots from i on settle it, else adds it to
// the steps to take (a stack as deep as the lots, kept in memory: a
// history may have a million lots).
void Enter(Walk& w, std::vector<WalkStep>& steps, std::size_t i, long long r, double g2,
           double chance) {
  const Lots& lots = *w.lots;
  const std::size_t at = w.rowStart[i] + static_cast<std::size_t>(r);
  if (g2 + w.least[at] >= lots.observed) {
    w.far += chance;
    w.all += chance;
    return;
  }
  if (g2 + w.most[at] < lots.observed) {
    w.all += chance;
    return;
  }
  if (++w.visited % 4096 == 0) PollInterruption();
  const long long nextHigh = std::min(w.s, w.after[i + 1]);
  const long long from = r > nextHigh ? r - nextHigh : 0;
  const long long to = r < lots.t[i] ? r : lots.t[i];
  steps.push_back(WalkStep{i, r, g2, chance, from, to});
}

// Every table of sum s, depth first, each lot's dc rising.
void WalkAll(Walk& w) {
  const Lots& lots = *w.lots;
  std::vector<WalkStep> steps;
  Enter(w, steps, 0, w.s, 0, 1);
  while (!steps.empty()) {
    WalkStep& step = steps.back();
    if (step.x > step.to) {
      steps.pop_back();
      continue;
    }
    const long long x = step.x++;
    const std::size_t i = step.i;
    const long long r = step.r;
    // The chance of x given r: its mass times the law of the rest at
    // r - x, over the law of these lots at r.
    const double over = w.law[w.rowStart[i] + static_cast<std::size_t>(r)] * w.scale[i];
    const double p = w.mass[i][static_cast<std::size_t>(x)] *
                     w.law[w.rowStart[i + 1] + static_cast<std::size_t>(r - x)] / over;
    if (p == 0) continue;
    const double g2 = step.g2 + lots.deviance[i][static_cast<std::size_t>(x)];
    const double chance = step.chance * p;
    Enter(w, steps, i + 1, r - x, g2, chance);
  }
}

// The most doubles the draws' tables may take.
constexpr std::size_t kMostDrawMasses = std::size_t{1} << 23;

// The draws' uniform numbers: SplitMix64 (Steele, Lea and Flood, 2014),
// a Weyl sequence through a mixing function, taken at its n-th step so
// that draws made side by side read the numbers they would one by one.
// The top 53 bits, as a number in [0, 1), the same on every platform.
constexpr std::uint64_t kDrawSeed = 20270105;

double UniformAt(std::uint64_t n) {
  std::uint64_t z = kDrawSeed + n * 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// The most entries of the draws' rows made in all (a second or so): a
// supplier beyond it has no sampled level, as one beyond kMostDrawMasses.
constexpr double kMostDrawRowEntries = 5e8;

// What the draws read: for lot i from 0 to k, the sums r that the lots
// before it may leave to the lots from i on (from low[i] to high[i]), and
// each lot's masses relative to its largest. The law of the sum of the
// lots from i on over those r (scaled to its largest) follows from that of
// the lots from i + 1 on (StepLaw): the draws keep it for every
// segment-th i, and remake those of a segment of lots from the next kept
// one when they come to it, so that about 2 sqrt(k) laws are held at once.
struct DrawLaws {
  std::vector<long long> low, high;
  Rows mass;
  std::size_t segment = 1;
};

std::size_t LawSize(const DrawLaws& laws, std::size_t i) {
  return static_cast<std::size_t>(laws.high[i] - laws.low[i] + 1);
}

// The windows, for lots of trials t. False when the laws the draws hold
// and the widest lot's rows would take more than kMostDrawMasses doubles,
// or the rows more than kMostDrawRowEntries entries in all.
bool MakeDrawWindows(const std::vector<long long>& t, long long s, DrawLaws& laws) {
  const std::size_t k = t.size();
  std::vector<long long> before(k + 1, 0), after(k + 1, 0);
  for (std::size_t i = 0; i < k; ++i) before[i + 1] = before[i] + t[i];
  for (std::size_t i = k; i-- > 0;) after[i] = after[i + 1] + t[i];
  laws.low.assign(k + 1, 0);
  laws.high.assign(k + 1, 0);
  for (std::size_t i = 0; i <= k; ++i) {
    laws.low[i] = s > before[i] ? s - before[i] : 0;
    laws.high[i] = s < after[i] ? s : after[i];
  }
  laws.segment = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(k + 1))));
  double kept = 0, segmentMost = 0, segmentNow = 0, rowsMost = 0, rowsAll = 0;
  for (std::size_t i = 0; i <= k; ++i) {
    const double size = static_cast<double>(LawSize(laws, i));
    if (i % laws.segment == 0) {
      kept += size;
      segmentNow = 0;
    }
    segmentNow += size;
    segmentMost = std::max(segmentMost, segmentNow);
    if (i < k) {
      const double rows = size * static_cast<double>(t[i] + 1);
      rowsMost = std::max(rowsMost, rows);
      rowsAll += rows;
    }
  }
  if (kept + segmentMost + rowsMost > static_cast<double>(kMostDrawMasses)) return false;
  return rowsAll <= kMostDrawRowEntries;
}

// The law of the lots from i on, from rest, that of the lots from i + 1
// on: lot i's mass at x times rest at r - x, scaled to its largest.
void StepLaw(const Lots& lots, const DrawLaws& laws, std::size_t i, const std::vector<double>& rest,
             std::vector<double>& law) {
  const long long ti = lots.t[i];
  const long long restLow = laws.low[i + 1], restHigh = laws.high[i + 1];
  const long long low = laws.low[i], high = laws.high[i];
  law.assign(LawSize(laws, i), 0.0);
  for (long long x = 0; x <= ti; ++x) {
    const double m = laws.mass[i][static_cast<std::size_t>(x)];
    if (m == 0) continue;
    const long long from = std::max(restLow, low - x), to = std::min(restHigh, high - x);
    for (long long a = from; a <= to; ++a) {
      law[static_cast<std::size_t>(a + x - low)] += m * rest[static_cast<std::size_t>(a - restLow)];
    }
  }
  double largest = 0;
  for (const double m : law) largest = m > largest ? m : largest;
  if (largest > 0) {
    for (double& m : law) m /= largest;
  }
}

// Lot i's rows, from rest, the law of the lots after it: for each r from
// low[i] to high[i] the law of its dc given r, P(X <= x | r) for x from 0
// to t_i (0 below the dc it may have, 1 from the most it may have on), a
// row of t_i + 1 each.
void MakeLotRows(const Lots& lots, const DrawLaws& laws, std::size_t i,
                 const std::vector<double>& rest, std::vector<double>& rows) {
  const long long ti = lots.t[i];
  const std::size_t width = static_cast<std::size_t>(ti) + 1;
  const long long low = laws.low[i], high = laws.high[i];
  const long long restLow = laws.low[i + 1], restHigh = laws.high[i + 1];
  const RowOf<const double> mass = laws.mass[i];
  rows.assign(LawSize(laws, i) * width, 0.0);
  for (long long r = low; r <= high; ++r) {
    double* row = rows.data() + static_cast<std::size_t>(r - low) * width;
    const long long from = std::max(0LL, r - restHigh), to = std::min(ti, r - restLow);
    double total = 0;
    for (long long x = from; x <= to; ++x) {
      total += mass[static_cast<std::size_t>(x)] * rest[static_cast<std::size_t>(r - x - restLow)];
      row[x] = total;
    }
    if (total > 0) {
      for (long long x = from; x < to; ++x) row[x] /= total;
    }
    for (long long x = to; x <= ti; ++x) row[x] = 1;
  }
}

// Rows wider than this are searched by halves, narrower ones counted.
constexpr long long kWidestCounted = 16;

// One lot's rows, as the draws read them.
struct LotRows {
  const double* cdf;  // the row of r = low
  long long low, width;
  const double* deviance;
  std::uint64_t step;  // the first draw's uniform number
  std::uint64_t stride;  // from one draw's number to the next's
};

// The lot's dc in each of count draws, from its row for the sum each has
// left; Width its row's width where that is small (0: any).
template <long long Width>
void DrawLot(const LotRows& lot, std::size_t count, long long* left, double* g2) {
  const long long width = Width > 0 ? Width : lot.width;
  std::uint64_t step = lot.step;
  for (std::size_t d = 0; d < count; ++d, step += lot.stride) {
    const double* row = lot.cdf + static_cast<std::size_t>((left[d] - lot.low) * width);
    const double u = UniformAt(step);
    long long x = 0;
    if (Width > 0 || width <= kWidestCounted) {
      // The count of entries at most u, without a branch to mispredict.
      for (long long j = 0; j + 1 < width; ++j) x += row[j] <= u;
    } else {
      x = std::upper_bound(row, row + width, u) - row;
    }
    g2[d] += lot.deviance[x];
    left[d] -= x;
  }
}

void DrawLot(const LotRows& lot, std::size_t count, long long* left, double* g2) {
  switch (lot.width) {
    case 2:
      return DrawLot<2>(lot, count, left, g2);
    case 3:
      return DrawLot<3>(lot, count, left, g2);
    case 4:
      return DrawLot<4>(lot, count, left, g2);
    case 5:
      return DrawLot<5>(lot, count, left, g2);
    case 6:
      return DrawLot<6>(lot, count, left, g2);
    case 7:
      return DrawLot<7>(lot, count, left, g2);
    case 8:
      return DrawLot<8>(lot, count, left, g2);
    default:
      return DrawLot<0>(lot, count, left, g2);
  }
}

// The level from draws of the law given S, all made side by side a lot at
// a time (so that only that lot's rows are kept): each lot's dc drawn from
// its row for the sum the draw has left, draw j's lot i from the uniform
// number j k + i + 1 of k lots; laws: the windows MakeDrawWindows made.
double DrawLevel(const Lots& lots, long long s, DrawLaws& laws) {
  RelativeMasses(lots, laws.mass);
  const std::size_t k = lots.t.size(), segment = laws.segment;
  // The laws of the lots from each segment-th i on, and from k (none).
  std::vector<std::vector<double>> kept(k / segment + 1);
  std::vector<double> rest(1, 1.0), law;
  // (The law of all the lots, from 0 on, is never read.)
  for (std::size_t i = k; i-- > 1;) {
    PollInterruption();
    if ((i + 1) % segment == 0) kept[(i + 1) / segment] = rest;
    StepLaw(lots, laws, i, rest, law);
    rest.swap(law);
  }
  const std::size_t draws = static_cast<std::size_t>(kHistoryDraws);
  std::vector<long long> left(draws, s);
  std::vector<double> g2(draws, 0.0), rows;
  // laws of the segment's lots from first + 1 on: from[j] that of the lots
  // from first + 1 + j on.
  std::vector<std::vector<double>> from;
  for (std::size_t first = 0; first < k; first += segment) {
    const std::size_t last = std::min(first + segment, k);  // lots first .. last - 1
    from.assign(last - first, std::vector<double>());
    from.back() = last == k ? std::vector<double>(1, 1.0) : kept[last / segment];
    for (std::size_t i = last - 1; i > first; --i) {
      PollInterruption();
      StepLaw(lots, laws, i, from[i - first], from[i - first - 1]);
    }
    for (std::size_t i = first; i < last; ++i) {
      PollInterruption();
      MakeLotRows(lots, laws, i, from[i - first], rows);
      const LotRows lot = {rows.data(),   laws.low[i],
                           lots.t[i] + 1, lots.deviance[i].data(),
                           i + 1,         k};
      DrawLot(lot, draws, left.data(), g2.data());
    }
  }
  long long far = 0;
  for (std::size_t d = 0; d < draws; ++d) far += g2[d] >= lots.observed;
  return static_cast<double>(far) / static_cast<double>(kHistoryDraws);
}

// The deviance of the lots at the estimated ratio, its level, and the lot
// that departs most.
void Homogeneity(const HistoryLot* lots, std::size_t count, double exactTables,
                 HistoryResult& result) {
  const long long s = result.dcTotal;
  result.df = result.lotsUsed - 1;
  Lots used;
  double g2 = 0, worst = 0;
  const double ratio = result.ratio;
  // At s = 0 or s = sum t_i every lot is as expected.
  auto share = [&](const HistoryLot& lot) {
    return s == 0 ? 0 : std::isinf(ratio) ? 1 : Share(lot, ratio);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    const double td = static_cast<double>(t);
    const double d = LotDeviance(td, static_cast<double>(lots[i].dc), td * share(lots[i]));
    g2 += d;
    if (d > worst) {
      worst = d;
      result.worstLot = static_cast<long long>(i);
    }
    used.t.push_back(t);
  }
  result.g2 = g2;
  // Tables whose deviance is the observed one but for the rounding of
  // their sums count as far as it.
  used.observed = g2 - 1e-9 * (g2 > 1 ? g2 : 1);
  result.homogeneityKnown = true;
  if (result.df <= 0 || s == 0 || s == result.tTotal) {
    result.homogeneityLevel = 1;  // one table alone has that sum
    result.worstLot = result.df <= 0 ? -1 : result.worstLot;
    if (s == 0 || s == result.tTotal) result.worstLot = -1;
    return;
  }
  // Exact where the tables of sum s are at most exactTables (the walk,
  // cut short where it is settled, visits fewer), else drawn; which of
  // them may be had is known from the trials alone, before each lot's
  // deviances and masses are made (a row of t_i + 1 each).
  DrawLaws laws;
  const bool walk = WalkFits(used.t, s) && TableCount(used.t, s, exactTables + 1) <= exactTables;
  if (static_cast<double>(result.tTotal + result.lotsUsed) >
          static_cast<double>(kMostDrawMasses) / 2 ||
      (!walk && !MakeDrawWindows(used.t, s, laws))) {
    result.homogeneityKnown = false;
    return;
  }
  const std::size_t entries = static_cast<std::size_t>(result.tTotal + result.lotsUsed);
  for (Rows* rows : {&used.deviance, &used.logMass}) {
    rows->values.reserve(entries);
    rows->start.reserve(used.t.size() + 1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const long long t = Trials(lots[i]);
    if (t == 0) continue;
    PollInterruption();
    const double r = share(lots[i]);
    const double td = static_cast<double>(t), e = td * r;
    const RowOf<double> deviance = used.deviance.Add(static_cast<std::size_t>(t) + 1);
    const RowOf<double> logMass = used.logMass.Add(static_cast<std::size_t>(t) + 1);
    for (long long x = 0; x <= t; ++x) {
      if (x % 4096 == 4095) PollInterruption();
      const std::size_t k = static_cast<std::size_t>(x);
      deviance[k] = LotDeviance(td, static_cast<double>(x), e);
      logMass[k] =
          r > 0 && r < 1 ? LOG(BINOMPROB(t, x, r)) : (x == (r > 0 ? t : 0) ? 0 : -INFINITY);
    }
  }
  if (walk) {
    Walk w;
    w.lots = &used;
    w.s = s;
    MakeWalkRows(w);
    WalkAll(w);
    result.homogeneityLevel = w.far / w.all;
    result.draws = 0;
    return;
  }
  result.homogeneityLevel = DrawLevel(used, s, laws);
  result.draws = kHistoryDraws;
}

}  // namespace

double LotMasses(long long t, double r, double cut, std::vector<double>* masses, long long* first) {
  long long mode = static_cast<long long>(std::floor((static_cast<double>(t) + 1) * r));
  if (mode > t) mode = t;
  const double top = BINOMPROB(t, mode, r);
  long long lo = mode, hi = mode;
  while (lo > 0 && BINOMPROB(t, lo - 1, r) >= top * cut) --lo;
  while (hi < t && BINOMPROB(t, hi + 1, r) >= top * cut) ++hi;
  masses->resize(static_cast<std::size_t>(hi - lo + 1));
  for (long long k = lo; k <= hi; ++k) {
    (*masses)[static_cast<std::size_t>(k - lo)] = BINOMPROB(t, k, r) / top;
  }
  *first = lo;
  return top;
}

HistoryResult ComputeHistory(const HistoryLot* lots, std::size_t count, double exactTables) {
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
    Homogeneity(lots, count, exactTables, result);
    return result;
  }
  // The pooled test's figures depend on the lots through their sizes and
  // trials alone: lots of one size are taken as one.
  const std::vector<HistoryLot> pooled = PooledBySize(lots, count);
  if (s == result.tTotal) {
    result.ratio = INFINITY;
    const TailSource source = {pooled.data(), pooled.size(), nullptr, s};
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
    Homogeneity(lots, count, exactTables, result);
    return result;
  }
  result.ratio = RatioEstimate(pooled.data(), pooled.size(), s);
  const Law law = LawAt(pooled.data(), pooled.size(), result.ratio);
  const TailSource source = {pooled.data(), pooled.size(), &law, s};
  if (result.ratio >= 1) {
    result.exactLevel = TailAt(source, 1, false);
    result.midpLevel = TailAt(source, 1, true);
  } else {
    const Law atOne = LawAt(pooled.data(), pooled.size(), 1);
    result.exactLevel = TiltedTail(atOne, pooled.data(), pooled.size(), 1, s, false);
    result.midpLevel = TiltedTail(atOne, pooled.data(), pooled.size(), 1, s, true);
  }
  // At the estimate the exact tail is at least 1/2 and the mid-p one at
  // least 1/4 (the median of a sum of independent trials is its mean when
  // that is whole), so every bound lies at or below it.
  for (int b = 0; b < kHistoryBounds; ++b) {
    result.exactLower[b] = LowerBound(source, false, HistoryBoundLevels[b], result.ratio);
    result.midpLower[b] = LowerBound(source, true, HistoryBoundLevels[b], result.ratio);
  }
  Homogeneity(lots, count, exactTables, result);
  return result;
}
