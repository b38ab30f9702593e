// BETAQROWS: the fixed-budget searches of BETAQL for several rows of shapes
// and levels at once, with the same bits as BETAQL one search after another.
//
// Each evaluation of BETAIL spends most of its time in the continued
// fraction, whose steps wait on one another's divisions: one fraction at a
// time leaves the divider idle between them. Here every search is a state
// machine that stops at each point it has to evaluate. The searches go in
// rounds: each round takes the pending point of every search, computes the
// prefactors of all of them (independent of one another, so that the
// processor overlaps them), runs their fractions side by side in the lanes
// of vector registers, a lane whose fraction has converged taking the next
// point of the round at once, and then moves every search on. A
// lane does exactly the operations of the serial fraction in its order:
// vector adds, multiplies and divides round each lane as the scalar ones do
// (no FMA: the build keeps -ffp-contract=off), absolute values clear the sign
// bit, so every lane ends with the serial bits. The prefactor around the
// fraction (LOG, EXP) and the searches' own steps stay scalar.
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
// program runs on any x86-64. The Windows build keeps to two lanes: its
// compiler does not keep the stack aligned for the wider registers that it
// spills there. Elsewhere the search is the serial one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numeric/betaq_search.h"
#include "numeric/exp_log.h"
#include "numeric/numeric.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define BIASCHK_LANES_X86 1
#if !defined(_WIN32)
#define BIASCHK_LANES_WIDE 1
#endif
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
  int search;
  double x;
  double logX, log1mX, logPrefactor;  // NaN where not taken (x is 0 or 1)
  bool upper;
  double fa, fb, fx, V;
  double k;
  double fraction;
  bool converged;
};

void Finish(SearchState& s, double answer) {
  s.phase = Phase::kDone;
  s.answer = answer;
}

// The next point of the refinement, or the answer after its twelfth step.
void ProposeRefine(Lockstep& work, int index) {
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

// The round's point of a search, with the prefactor of BETAIL at it: the
// same logarithms and exponential in the same order. False for a point
// outside [0, 1], which gives up its row (the serial search would say "Bad
// x" there).
bool PrepareJob(Lockstep& work, int index, Job& job) {
  const SearchState& s = work.searches[index];
  const BetaRowSearch& row = work.rows[s.row];
  const double a = row.a, b = row.b, x = s.x;
  if (x < 0 || x > 1) {
    GiveUpRow(work, s.row);
    return false;
  }
  job.search = index;
  job.x = x;
  job.k = 0;
  job.logX = NAN;
  job.log1mX = NAN;
  job.logPrefactor = NAN;
  if (x != 0 && x != 1) {
    job.logX = LOG(x);
    job.log1mX = LOG(1 - x);
    job.logPrefactor = job.logX * a + job.log1mX * b + row.logs.ab - row.logs.a - row.logs.b;
    job.k = EXP(job.logPrefactor);
  }
  double c = (a + 1) / ((a + b) + 2);
  job.upper = !(c > x);
  job.fa = job.upper ? b : a;
  job.fb = job.upper ? a : b;
  job.fx = job.upper ? 1 - x : x;
  job.V = 1 - (job.fa + job.fb) * job.fx / (job.fa + 1);
  return true;
}

// BETAIL's value from the fraction at the job's point, and the search on;
// a fraction that would have passed ITMAX steps gives up the row.
void Deliver(Lockstep& work, const Job& job) {
  const SearchState& s = work.searches[job.search];
  if (s.phase == Phase::kDone) return;  // its row was given up this round
  if (!job.converged) {
    GiveUpRow(work, s.row);
    return;
  }
  const BetaRowSearch& row = work.rows[s.row];
  double value = job.upper ? 1 - (job.fraction * job.k) / row.b : (job.fraction * job.k) / row.a;
  work.searches[job.search].last = BetaPoint{job.x, value, job.logX, job.log1mX, job.logPrefactor};
  Advance(work, job.search, value);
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
};
template <>
struct Lanes<4> {
  typedef double Vec __attribute__((vector_size(32)));
  typedef std::int64_t Mask __attribute__((vector_size(32)));
};
template <>
struct Lanes<8> {
  typedef double Vec __attribute__((vector_size(64)));
  typedef std::int64_t Mask __attribute__((vector_size(64)));
};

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
      std::int64_t any = 0;
      for (int i = 0; i < N; ++i) any |= stop[i];
      if (any != 0) break;
    }
    for (int i = 0; i < N; ++i) {
      if (stop[i] == 0) continue;
      --busy;
      jobs[index[i]].fraction = U[i];
      jobs[index[i]].converged = converged[i] != 0;
      fill(i);
    }
  }
}

void FractionsIn2(Job* jobs, int count) { FractionsInLanes<2>(jobs, count); }

#if BIASCHK_LANES_WIDE
__attribute__((target("avx2"))) void FractionsIn4(Job* jobs, int count) {
  FractionsInLanes<4>(jobs, count);
}

__attribute__((target("avx512f"))) void FractionsIn8(Job* jobs, int count) {
  FractionsInLanes<8>(jobs, count);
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

void BETAQROWS(const double* levels, int levelCount, BetaRowSearch* rows, int rowCount, int width) {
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
  Job jobs[BETAQ_MOST_ROWS * BETAQ_MOST_LEVELS];
  for (;;) {
    int count = 0;
    for (int i = 0; i < work.searchCount; ++i) {
      if (work.searches[i].phase != Phase::kDone && PrepareJob(work, i, jobs[count])) ++count;
    }
    if (count == 0) break;
    switch (width) {
#if BIASCHK_LANES_WIDE
      case 8:
        FractionsIn8(jobs, count);
        break;
      case 4:
        FractionsIn4(jobs, count);
        break;
#endif
#if BIASCHK_LANES_X86
      case 2:
        FractionsIn2(jobs, count);
        break;
#endif
      default:
        FractionsSerial(jobs, count);
        break;
    }
    for (int j = 0; j < count; ++j) Deliver(work, jobs[j]);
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
