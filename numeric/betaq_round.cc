// A round of the lockstep evaluations of BETAIL: the prefactors of its
// points side by side in the lanes of vector registers (LOG's and EXP's
// quick paths, the same code as the scalar functions', over a vector), then
// their fractions side by side in the lanes, a lane whose fraction has
// converged taking the next point of the round at once. A lane does exactly
// the operations of the serial evaluation in its order: vector adds,
// multiplies and divides round each lane as the scalar ones do (no FMA: the
// build keeps -ffp-contract=off), absolute values clear the sign bit, so
// every lane ends with the serial bits; a lane whose quick path cannot
// settle its rounding takes LOG or EXP themselves.
//
// The lane width is taken once, from the machine and from the setting
// BIASCHK_LANES (1, 2, 4 or 8; 1 is the serial round). On x86-64 two lanes
// (SSE2) are always there; four (AVX2) and eight (AVX-512F) are used where
// the processor has them, in functions compiled for them alone, so that the
// program runs on any x86-64. The Windows build assembles this file with
// every aligned vector move made an unaligned one (its compiler keeps the
// stack aligned for 16 bytes, not for the wider registers it spills there;
// on aligned data the two moves are the same). Elsewhere the round is the
// serial one.
#include "numeric/betaq_round.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numeric/exp_log.h"
#include "numeric/lanes.h"
#include "numeric/numeric.h"

namespace {

void PadColumns(PrefactorColumns& columns, int width) {
  for (int i = columns.count; i % width != 0; ++i) {
    columns.x[i] = 0.5;
    columns.a[i] = columns.b[i] = 1;
    columns.logAB[i] = columns.logA[i] = columns.logB[i] = 0;
  }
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

}  // namespace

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
