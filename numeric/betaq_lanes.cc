// BETAQROWS: the fixed-budget searches of BETAQL for several rows of shapes
// and levels at once, with the same bits as BETAQL one search after another;
// and BETAILQUIETPOINTS, the same evaluations for the points of a curve.
//
// Each evaluation of BETAIL spends most of its time in the continued
// fraction, whose steps wait on one another's divisions: one fraction at a
// time leaves the divider idle between them. Here every search is a state
// machine that stops at each point it has to evaluate. The searches go in
// rounds: each round takes the pending point of every search, computes the
// prefactors of all of them side by side in the lanes of vector registers
// (LOG's and EXP's quick paths, the same code as the scalar functions', over
// a vector), runs their fractions side by side in the lanes, a lane whose
// fraction has converged taking the next point of the round at once, and
// then moves every search on. A lane does exactly the operations of the
// serial evaluation in its order: vector adds, multiplies and divides round
// each lane as the scalar ones do (no FMA: the build keeps
// -ffp-contract=off), absolute values clear the sign bit, so every lane ends
// with the serial bits; a lane whose quick path cannot settle its rounding
// takes LOG or EXP themselves. The searches' own steps stay scalar.
//
// What the serial search writes on the console is not reproduced here: a
// fraction that would pass ITMAX steps, or a point outside [0, 1], gives up
// its row at once, and the caller searches that row serially, which writes
// the messages in their place.
//
// The lane width is taken once, from the machine and from the setting
// BIASCHK_LANES (1, 2, 4 or 8; 1 is the serial search). On x86-64 two lanes
// (SSE2) are always there; four (AVX2) and eight (AVX-512F) are used where
// the processor has them, in functions compiled for them alone, so that the
// program runs on any x86-64. The Windows build assembles this file with
// every aligned vector move made an unaligned one (its compiler keeps the
// stack aligned for 16 bytes, not for the wider registers it spills there;
// on aligned data the two moves are the same). Elsewhere the search is the
// serial one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#include <immintrin.h>
#endif

#include "numeric/betaq_search.h"
#include "numeric/exp_log.h"
#include "numeric/numeric.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define BIASCHK_LANES_X86 1
#define BIASCHK_LANES_WIDE 1
#endif

namespace {

const int kRefineSteps = kSearchBisectionSteps + kSearchFalsePositionSteps;

// Where a search stands: at a point it waits to have evaluated, or done.
enum class Phase { kStart, kUp, kDown, kRefine, kDone };

struct SearchState {
  double alpha;
  int row;
  Phase phase;
  double xlo, flo, xhi, fhi;
  double x;  // the point waiting to be evaluated
  int step;  // refinement steps done
  double answer;
  BetaPoint last;  // the last point evaluated, as BETAIPOINT leaves it
};

// The rows and their searches; a search not done has its next point in x.
struct Lockstep {
  BetaRowSearch* rows;
  SearchState searches[BETAQ_MOST_ROWS * BETAQ_MOST_LEVELS];
  int searchCount;
};

// A point of a round: the fraction's own arguments (swapped for the upper
// tail) with the fraction's first V, the prefactor, and what the lanes give
// back.
struct Job {
  int search;  // the search it serves, or the point it is
  double x;
  int slot;  // its place in the prefactor columns, -1 where x is 0 or 1
  bool upper;
  double fa, fb, fx, V;
  double fraction;
  bool converged;
};

// The points of a round whose prefactor is taken (those inside (0, 1)) in
// columns, for the lanes to load whole; past the last point, harmless values
// (x = 1/2, shapes 1) up to a whole number of the lanes in use.
const int kMostJobs = BETAQ_MOST_ROWS * BETAQ_MOST_LEVELS;
const int kWidestLanes = 8;
struct PrefactorColumns {
  double x[kMostJobs + kWidestLanes];
  double a[kMostJobs + kWidestLanes];
  double b[kMostJobs + kWidestLanes];
  double logAB[kMostJobs + kWidestLanes];  // the shapes' log-gammas
  double logA[kMostJobs + kWidestLanes];
  double logB[kMostJobs + kWidestLanes];
  double logX[kMostJobs + kWidestLanes];  // what the lanes give back
  double log1mX[kMostJobs + kWidestLanes];
  double logPrefactor[kMostJobs + kWidestLanes];
  double k[kMostJobs + kWidestLanes];
  int count;
};

void PadColumns(PrefactorColumns& columns, int width) {
  for (int i = columns.count; i % width != 0; ++i) {
    columns.x[i] = 0.5;
    columns.a[i] = columns.b[i] = 1;
    columns.logAB[i] = columns.logA[i] = columns.logB[i] = 0;
  }
}

void Finish(SearchState& s, double answer) {
  s.phase = Phase::kDone;
  s.answer = answer;
}

// The next point of the refinement, or the answer after its twelfth step.
inline void ProposeRefine(Lockstep& work, int index) {
  SearchState& s = work.searches[index];
  if (s.step >= kRefineSteps) {
    Finish(s, s.x);
    return;
  }
  if (s.step < kSearchBisectionSteps) {
    s.x = (s.xlo + s.xhi) * 0.5;
  } else {
    s.x = ((s.alpha - s.flo) * (s.xhi - s.xlo)) / (s.fhi - s.flo) + s.xlo;
  }
  s.phase = Phase::kRefine;
}

void StartRefine(Lockstep& work, int index) {
  work.searches[index].step = 0;
  ProposeRefine(work, index);
}

void ProposeUp(Lockstep& work, int index) {
  SearchState& s = work.searches[index];
  double candidate = s.xlo + kSearchWalkStep < 1 ? s.xlo + kSearchWalkStep : 1;
  if (!(candidate < 1)) {
    s.xhi = 1;
    s.fhi = 1;
    StartRefine(work, index);
    return;
  }
  s.xhi = candidate;
  s.x = candidate;
  s.phase = Phase::kUp;
}

void ProposeDown(Lockstep& work, int index) {
  SearchState& s = work.searches[index];
  double candidate = s.xhi - kSearchWalkStep > 0 ? s.xhi - kSearchWalkStep : 0;
  if (!(candidate > 0)) {
    s.xlo = 0;
    s.flo = 0;
    StartRefine(work, index);
    return;
  }
  s.xlo = candidate;
  s.x = candidate;
  s.phase = Phase::kDown;
}

// A search up to its first point, as BETAQ starts.
void Begin(Lockstep& work, int index) {
  SearchState& s = work.searches[index];
  const BetaRowSearch& row = work.rows[s.row];
  const double a = row.a, b = row.b, alpha = s.alpha;
  if (a == 1 && b == 1) {
    Finish(s, alpha);
    return;
  }
  s.xlo = 0;
  s.flo = 0;
  s.xhi = 1;
  s.fhi = 1;
  double x0 = 0;
  const SearchStart start = StartOfSearch(alpha, a, b, &x0);
  if (start == SearchStart::kAtNormalPoint) {
    s.x = x0;
    s.phase = Phase::kStart;
    return;
  }
  if (start == SearchStart::kUpFromZero) {
    ProposeUp(work, index);
  } else {
    ProposeDown(work, index);
  }
}

// A search on from the value f of its pending point.
void Advance(Lockstep& work, int index, double f) {
  SearchState& s = work.searches[index];
  switch (s.phase) {
    case Phase::kStart:
      if (f > s.alpha) {
        s.xhi = s.x;
        s.fhi = f;
        ProposeDown(work, index);
      } else {
        s.xlo = s.x;
        s.flo = f;
        ProposeUp(work, index);
      }
      return;
    case Phase::kUp:
      s.fhi = f;
      if (f == s.alpha) {
        Finish(s, s.xhi);
      } else if (f > s.alpha) {
        StartRefine(work, index);
      } else {
        s.xlo = s.xhi;
        s.flo = s.fhi;
        ProposeUp(work, index);
      }
      return;
    case Phase::kDown:
      s.flo = f;
      if (f == s.alpha) {
        Finish(s, s.xlo);
      } else if (f < s.alpha) {
        StartRefine(work, index);
      } else {
        s.xhi = s.xlo;
        s.fhi = s.flo;
        ProposeDown(work, index);
      }
      return;
    case Phase::kRefine: {
      double d = f - s.alpha;
      if (std::fabs(d) < TINY) {
        Finish(s, s.x);
        return;
      }
      if (d > 0) {
        s.xhi = s.x;
        s.fhi = f;
      } else {
        s.xlo = s.x;
        s.flo = f;
      }
      ++s.step;
      ProposeRefine(work, index);
      return;
    }
    case Phase::kDone:
      return;
  }
}

// Gives up the row of a search: its searches are left as done, and the
// caller searches the row again serially.
void GiveUpRow(Lockstep& work, int row) {
  work.rows[row].searched = false;
  for (int i = 0; i < work.searchCount; ++i) {
    if (work.searches[i].row == row) work.searches[i].phase = Phase::kDone;
  }
}

// A point x in [0, 1] of BETAIL(a, b) as a job (its number that), the
// fraction's arguments at it, its shapes put in the columns for its
// prefactor.
inline __attribute__((always_inline)) void SetUpJob(double a, double b, const BetaLogs& logs,
                                                    double x, int that, Job& job,
                                                    PrefactorColumns& columns) {
  job.search = that;
  job.x = x;
  job.slot = -1;
  if (x != 0 && x != 1) {
    const int slot = columns.count++;
    job.slot = slot;
    columns.x[slot] = x;
    columns.a[slot] = a;
    columns.b[slot] = b;
    columns.logAB[slot] = logs.ab;
    columns.logA[slot] = logs.a;
    columns.logB[slot] = logs.b;
  }
  double c = (a + 1) / ((a + b) + 2);
  job.upper = !(c > x);
  job.fa = job.upper ? b : a;
  job.fb = job.upper ? a : b;
  job.fx = job.upper ? 1 - x : x;
  job.V = 1 - (job.fa + job.fb) * job.fx / (job.fa + 1);
}

// The round's point of a search as a job. False for a point outside [0, 1],
// which gives up its row (the serial search would say "Bad x" there).
bool PrepareJob(Lockstep& work, int index, Job& job, PrefactorColumns& columns) {
  const SearchState& s = work.searches[index];
  const BetaRowSearch& row = work.rows[s.row];
  if (s.x < 0 || s.x > 1) {
    GiveUpRow(work, s.row);
    return false;
  }
  SetUpJob(row.a, row.b, row.logs, s.x, index, job, columns);
  return true;
}

// The prefactors of BETAIL one point at a time: the same logarithms and
// exponential in the same order.
void PrefactorsSerial(PrefactorColumns& c) {
  for (int i = 0; i < c.count; ++i) {
    c.logX[i] = LOG(c.x[i]);
    c.log1mX[i] = LOG(1 - c.x[i]);
    c.logPrefactor[i] =
        c.logX[i] * c.a[i] + c.log1mX[i] * c.b[i] + c.logAB[i] - c.logA[i] - c.logB[i];
    c.k[i] = EXP(c.logPrefactor[i]);
  }
}

// BETAIL(a, b)'s value at a job's point from its fraction and prefactor.
double ValueAt(const Job& job, const PrefactorColumns& columns, double a, double b) {
  const double k = job.slot >= 0 ? columns.k[job.slot] : 0;
  return job.upper ? 1 - (job.fraction * k) / b : (job.fraction * k) / a;
}

// BETAIL's value from the fraction at the job's point, and the search on;
// a fraction that would have passed ITMAX steps gives up the row.
void Deliver(Lockstep& work, const Job& job, const PrefactorColumns& columns) {
  const SearchState& s = work.searches[job.search];
  if (s.phase == Phase::kDone) return;  // its row was given up this round
  if (!job.converged) {
    GiveUpRow(work, s.row);
    return;
  }
  const BetaRowSearch& row = work.rows[s.row];
  BetaPoint point{job.x, 0, NAN, NAN, NAN};
  if (job.slot >= 0) {
    point.logX = columns.logX[job.slot];
    point.log1mX = columns.log1mX[job.slot];
    point.logPrefactor = columns.logPrefactor[job.slot];
  }
  point.value = ValueAt(job, columns, row.a, row.b);
  work.searches[job.search].last = point;
  Advance(work, job.search, point.value);
}

// The serial fraction one job at a time: the width-1 form of the lockstep
// search, for the tests.
void FractionsSerial(Job* jobs, int count) {
  for (int j = 0; j < count; ++j) {
    Job& job = jobs[j];
    const double a = job.fa, b = job.fb, x = job.fx;
    double Uprev = 1, Vprev = 1, U = 1, V = job.V;
    bool converged = false;
    for (int step = 1; step <= ITMAX && !converged; ++step) {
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
      converged = std::fabs(U - Uold) < EPS * std::fabs(U);
    }
    job.fraction = U;
    job.converged = converged;
  }
}

#if BIASCHK_LANES_X86
// The fractions in N lanes. The serial fraction's first step has V = 1 -
// (a + b) x / (a + 1) and the later ones V = 1, where it leaves out the
// products by V: d * 1 and d * Vprev + 1 are the same bits as the full
// products, so one step form serves every step of every lane.
//
// Kept inline so that each width's function below compiles it with its own
// instructions; the vector types never cross a call.
template <int N>
struct Lanes;
template <>
struct Lanes<2> {
  typedef double Vec __attribute__((vector_size(16)));
  typedef std::int64_t Mask __attribute__((vector_size(16)));
  typedef std::uint64_t Bits __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
  typedef double Vec __attribute__((vector_size(32)));
  typedef std::int64_t Mask __attribute__((vector_size(32)));
  typedef std::uint64_t Bits __attribute__((vector_size(32)));
};
template <>
struct Lanes<8> {
  typedef double Vec __attribute__((vector_size(64)));
  typedef std::int64_t Mask __attribute__((vector_size(64)));
  typedef std::uint64_t Bits __attribute__((vector_size(64)));
};

// What a width's own instructions do better than lane-by-lane code: table
// reads at several indexes (row[i] counts doubles from base), a mask's lanes
// as bits, and whether a mask has every lane. They take their vectors by
// reference and are inlined into the width's function, whose instructions
// they need.
inline void GatherLanes(const double* base, const Lanes<2>::Bits& row, Lanes<2>::Vec& out) {
  out = Lanes<2>::Vec{base[row[0]], base[row[1]]};
}

inline bool AllLanes(const Lanes<2>::Mask& mask) { return _mm_movemask_pd((__m128d)mask) == 3; }

inline unsigned LaneBits(const Lanes<2>::Mask& mask) {
  return static_cast<unsigned>(_mm_movemask_pd((__m128d)mask));
}

#if BIASCHK_LANES_WIDE
__attribute__((target("avx2"))) inline void GatherLanes(const double* base,
                                                        const Lanes<4>::Bits& row,
                                                        Lanes<4>::Vec& out) {
  out = (Lanes<4>::Vec)_mm256_i64gather_pd(base, (__m256i)row, 8);
}

__attribute__((target("avx2"))) inline bool AllLanes(const Lanes<4>::Mask& mask) {
  return _mm256_movemask_pd((__m256d)mask) == 15;
}

__attribute__((target("avx2"))) inline unsigned LaneBits(const Lanes<4>::Mask& mask) {
  return static_cast<unsigned>(_mm256_movemask_pd((__m256d)mask));
}

__attribute__((target("avx512f"))) inline void GatherLanes(const double* base,
                                                           const Lanes<8>::Bits& row,
                                                           Lanes<8>::Vec& out) {
  // The masked form, from zeros: the plain one starts from an undefined
  // register, which the compiler takes for an uninitialized read.
  out = (Lanes<8>::Vec)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)row, base, 8);
}

__attribute__((target("avx512f"))) inline bool AllLanes(const Lanes<8>::Mask& mask) {
  return _mm512_cmpneq_epi64_mask((__m512i)mask, _mm512_setzero_si512()) == 0xFF;
}

__attribute__((target("avx512f"))) inline unsigned LaneBits(const Lanes<8>::Mask& mask) {
  return _mm512_cmpneq_epi64_mask((__m512i)mask, _mm512_setzero_si512());
}
#endif

template <int N>
inline __attribute__((always_inline)) void FractionsInLanes(Job* jobs, int count) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  const Mask kAbs = Mask{} + INT64_MAX;  // every bit but the sign
  Mask lanes{};  // 0, 1, ..., N - 1
  for (int i = 0; i < N; ++i) lanes[i] = i;

  // Lanes without a point go on with harmless values (a = b = 1, x = 0,
  // dividing by nothing that is 0), outside active.
  Vec a = Vec{} + 1, b = Vec{} + 1, x{}, Uprev = Vec{} + 1, Vprev = Vec{} + 1, U = Vec{} + 1,
      V = Vec{} + 1, m{};
  Mask active{};
  int index[N];
  int next = 0;
  int busy = 0;
  // Lane i takes the round's next point, or falls idle; the lane is set in
  // every vector by a select, which keeps the vectors in registers.
  auto fill = [&](int i) {
    const Mask lane = lanes == i;
    if (next == count) {
      active &= ~lane;
      return;
    }
    const Job& job = jobs[next];
    index[i] = next++;
    ++busy;
    a = lane ? Vec{} + job.fa : a;
    b = lane ? Vec{} + job.fb : b;
    x = lane ? Vec{} + job.fx : x;
    Uprev = lane ? Vec{} + 1 : Uprev;
    Vprev = lane ? Vec{} + 1 : Vprev;
    U = lane ? Vec{} + 1 : U;
    V = lane ? Vec{} + job.V : V;
    m = lane ? Vec{} : m;  // the step before the first
    active |= lane;
  };
  for (int i = 0; i < N; ++i) fill(i);

  while (busy > 0) {
    // The terms of the steps that depend on the shapes alone.
    const Vec am1 = a - 1, ap1 = a + 1, apb = a + b;
    Mask converged, stop;
    unsigned stopped;  // the lanes of stop, one bit each
    for (;;) {
      m = m + 1;
      Vec t = m + m;
      Vec d = (b - m) * m * x / ((am1 + t) * (t + a));
      Vec Ueven = d * Uprev + U;
      Vec Veven = d * Vprev + V;
      d = -(a + m) * (apb + m) * x / ((ap1 + t) * (t + a));
      Vec Uodd = d * U + Ueven;
      Vec Vodd = d * V + Veven;
      Vec Uold = U;
      Uprev = Ueven / Vodd;
      Vprev = Veven / Vodd;
      U = Uodd / Vodd;
      V = Vec{} + 1;
      Vec change = (Vec)((Mask)(U - Uold) & kAbs);
      Vec size = (Vec)((Mask)U & kAbs);
      converged = change < EPS * size;
      stop = (converged | (m == ITMAX)) & active;
      stopped = LaneBits(stop);
      if (stopped != 0) break;
    }
    for (; stopped != 0; stopped &= stopped - 1) {
      const int i = __builtin_ctz(stopped);
      --busy;
      jobs[index[i]].fraction = U[i];
      jobs[index[i]].converged = converged[i] != 0;
      fill(i);
    }
  }
}

// The lanes of N as a Lane of the quick paths (exp_log_quick.h). Its
// functions are inlined into each width's function, which has the
// instructions for their vectors: no vector crosses a call.
template <int N>
struct VectorLane {
  typedef typename Lanes<N>::Vec Value;
  typedef typename Lanes<N>::Bits Bits;
  static inline __attribute__((always_inline)) Value FromBits(const Bits& bits) {
    return (Value)bits;
  }
  static inline __attribute__((always_inline)) Bits ToBits(const Value& value) {
    return (Bits)value;
  }
  // The exponent field plus 2^52 is exact as a double, and so are both
  // subtractions: the exponent exactly, as the scalar conversion has it.
  static inline __attribute__((always_inline)) Value ExponentOf(const Bits& bits) {
    return ((Value)((bits >> 52) | 0x4330000000000000ull) - 0x1p52) - 1023;
  }
  static inline __attribute__((always_inline)) Value Read(const double* column, const Bits& row) {
    Value read;
    GatherLanes(column, row, read);
    return read;
  }
};

// LOG's quick path in N lanes. A lane is set in ok where the quick path
// settles the rounding: there out holds LOG's bits, elsewhere LOG itself
// must decide.
template <int N>
inline __attribute__((always_inline)) void LogQuickLanes(const typename Lanes<N>::Vec& x,
                                                         typename Lanes<N>::Vec& out,
                                                         typename Lanes<N>::Mask& ok) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  typedef typename Lanes<N>::Bits Bits;
  const Bits bits = (Bits)x;
  ok = (Mask)(bits - kLogQuickLow < kLogQuickSpan);
  Vec hi, lo;
  LogQuickTerms<VectorLane<N>>(bits, hi, lo);
  const Vec up = hi + (lo + kLogQuickErr);
  const Vec down = hi + (lo - kLogQuickErr);
  ok &= (Mask)(up == down);
  out = up;
}

// EXP's quick path in N lanes, as LogQuickLanes.
template <int N>
inline __attribute__((always_inline)) void ExpQuickLanes(const typename Lanes<N>::Vec& x,
                                                         typename Lanes<N>::Vec& out,
                                                         typename Lanes<N>::Mask& ok) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  typedef typename Lanes<N>::Bits Bits;
  ok = (Mask)(((Bits)x & 0x7FFFFFFFFFFFFFFFull) <= kExpQuickLimitBits);
  Vec hi, lo;
  Bits scale;
  ExpQuickTerms<VectorLane<N>>(x, hi, lo, scale);
  const Vec up = hi + (lo + kExpQuickErr);
  const Vec down = hi + (lo - kExpQuickErr);
  ok &= (Mask)(up == down);
  out = (Vec)((Bits)up + scale);
}

// The prefactors of a round's points, N at a time: LOG(x), LOG(1 - x),
// their sum with the shapes' log-gammas and its EXP, each as
// PrefactorsSerial has it. A lane the quick paths leave open is done again
// by LOG or EXP themselves.
template <int N>
inline __attribute__((always_inline)) void PrefactorsInLanes(PrefactorColumns& c) {
  typedef typename Lanes<N>::Vec Vec;
  typedef typename Lanes<N>::Mask Mask;
  for (int first = 0; first < c.count; first += N) {
    Vec x, a, b, logAB, logA, logB;
    std::memcpy(&x, c.x + first, sizeof x);
    std::memcpy(&a, c.a + first, sizeof a);
    std::memcpy(&b, c.b + first, sizeof b);
    std::memcpy(&logAB, c.logAB + first, sizeof logAB);
    std::memcpy(&logA, c.logA + first, sizeof logA);
    std::memcpy(&logB, c.logB + first, sizeof logB);
    const Vec y = 1 - x;
    Vec logX, log1mX, k;
    Mask okX, ok1mX, okK;
    LogQuickLanes<N>(x, logX, okX);
    LogQuickLanes<N>(y, log1mX, ok1mX);
    if (!AllLanes(okX & ok1mX)) {
      for (int i = 0; i < N; ++i) {
        if (okX[i] == 0) logX[i] = LOG(x[i]);
        if (ok1mX[i] == 0) log1mX[i] = LOG(y[i]);
      }
    }
    const Vec logPrefactor = logX * a + log1mX * b + logAB - logA - logB;
    ExpQuickLanes<N>(logPrefactor, k, okK);
    if (!AllLanes(okK)) {
      for (int i = 0; i < N; ++i) {
        if (okK[i] == 0) k[i] = EXP(logPrefactor[i]);
      }
    }
    std::memcpy(c.logX + first, &logX, sizeof logX);
    std::memcpy(c.log1mX + first, &log1mX, sizeof log1mX);
    std::memcpy(c.logPrefactor + first, &logPrefactor, sizeof logPrefactor);
    std::memcpy(c.k + first, &k, sizeof k);
  }
}

// A round in N lanes: the prefactors, then the fractions.
template <int N>
inline __attribute__((always_inline)) void RoundInLanes(Job* jobs, int count,
                                                        PrefactorColumns& columns) {
  PrefactorsInLanes<N>(columns);
  FractionsInLanes<N>(jobs, count);
}

void RoundIn2(Job* jobs, int count, PrefactorColumns& columns) {
  RoundInLanes<2>(jobs, count, columns);
}

#if BIASCHK_LANES_WIDE
__attribute__((target("avx2"))) void RoundIn4(Job* jobs, int count, PrefactorColumns& columns) {
  RoundInLanes<4>(jobs, count, columns);
}

__attribute__((target("avx512f"))) void RoundIn8(Job* jobs, int count, PrefactorColumns& columns) {
  RoundInLanes<8>(jobs, count, columns);
}
#endif
#endif

// The widest lanes this machine has.
int WidestLanes() {
#if BIASCHK_LANES_WIDE
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return 8;
  if (__builtin_cpu_supports("avx2")) return 4;
#endif
#if BIASCHK_LANES_X86
  return 2;
#else
  return 1;
#endif
}

// A round's prefactors and fractions in the lanes of the width.
void RunRound(Job* jobs, int count, PrefactorColumns& columns, int width) {
  PadColumns(columns, width);
  switch (width) {
#if BIASCHK_LANES_WIDE
    case 8:
      RoundIn8(jobs, count, columns);
      return;
    case 4:
      RoundIn4(jobs, count, columns);
      return;
#endif
#if BIASCHK_LANES_X86
    case 2:
      RoundIn2(jobs, count, columns);
      return;
#endif
    default:
      PrefactorsSerial(columns);
      FractionsSerial(jobs, count);
      return;
  }
}

}  // namespace

int BETAQLANESFOR(int asked) {
  const int widest = WidestLanes();
  if (asked <= 0 || asked > widest) return widest;
  int width = 1;
  while (width * 2 <= asked) width *= 2;
  return width;
}

int BETAQLANESFROM(const char* setting) {
  if (setting == nullptr || *setting == '\0') return BETAQLANESFOR(0);
  char* end = nullptr;
  long asked = std::strtol(setting, &end, 10);
  if (*end != '\0' || asked < 1 || asked > 64) return BETAQLANESFOR(0);
  return BETAQLANESFOR(static_cast<int>(asked));
}

int BETAQLANES() {
  static const int width = BETAQLANESFROM(std::getenv("BIASCHK_LANES"));
  return width;
}

namespace {

unsigned long gRowRuns = 0;

}  // namespace

unsigned long BetaRowRunCount() { return gRowRuns; }

void BETAQROWS(const double* levels, int levelCount, BetaRowSearch* rows, int rowCount, int width) {
  ++gRowRuns;
  if (levelCount > BETAQ_MOST_LEVELS) levelCount = BETAQ_MOST_LEVELS;
  if (rowCount > BETAQ_MOST_ROWS) rowCount = BETAQ_MOST_ROWS;
  width = BETAQLANESFOR(width);
  Lockstep work;
  work.rows = rows;
  work.searchCount = 0;
  for (int r = 0; r < rowCount; ++r) {
    rows[r].searched = true;
    for (int l = 0; l < levelCount; ++l) {
      SearchState& s = work.searches[work.searchCount];
      s.alpha = levels[l];
      s.row = r;
      s.phase = Phase::kDone;
      s.answer = NAN;
      s.last = BetaPoint{NAN, NAN, NAN, NAN, NAN};
      Begin(work, work.searchCount);
      ++work.searchCount;
    }
  }
  Job jobs[kMostJobs];
  PrefactorColumns columns;
  for (;;) {
    int count = 0;
    columns.count = 0;
    for (int i = 0; i < work.searchCount; ++i) {
      if (work.searches[i].phase != Phase::kDone && PrepareJob(work, i, jobs[count], columns)) {
        ++count;
      }
    }
    if (count == 0) break;
    RunRound(jobs, count, columns, width);
    for (int j = 0; j < count; ++j) Deliver(work, jobs[j], columns);
  }
  for (int i = 0; i < work.searchCount; ++i) {
    const SearchState& s = work.searches[i];
    rows[s.row].quantiles[i % levelCount] = s.answer;
    // As BETAQPOINT: the last point is the answer's but after the uniform
    // shortcut, which evaluates none.
    rows[s.row].points[i % levelCount] =
        s.last.x == s.answer ? s.last : BetaPoint{s.answer, NAN, NAN, NAN, NAN};
  }
}

void BETAILQUIETPOINTS(double a, double b, const BetaLogs& logs, const double* xs, double* values,
                       int count, int width) {
  width = BETAQLANESFOR(width);
  Job jobs[kMostJobs];
  PrefactorColumns columns;
  for (int first = 0; first < count; first += kMostJobs) {
    const int last = first + kMostJobs < count ? first + kMostJobs : count;
    int jobCount = 0;
    columns.count = 0;
    for (int i = first; i < last; ++i) {
      if (xs[i] < 0 || xs[i] > 1) {
        values[i] = BETAILQUIET(a, b, xs[i], logs);
      } else {
        SetUpJob(a, b, logs, xs[i], i, jobs[jobCount++], columns);
      }
    }
    RunRound(jobs, jobCount, columns, width);
    // A fraction past ITMAX steps goes on serially, as BETAILQUIET has it.
    for (int j = 0; j < jobCount; ++j) {
      const Job& job = jobs[j];
      values[job.search] =
          job.converged ? ValueAt(job, columns, a, b) : BETAILQUIET(a, b, job.x, logs);
    }
  }
}
