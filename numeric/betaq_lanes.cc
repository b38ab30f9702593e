// BETAQROWS: the fixed-budget searches of BETAQL for several rows of shapes
// and levels at once, with the same bits as BETAQL one search after another.
//
// Each evaluation of BETAIL spends most of its time in the continued
// fraction, whose steps wait on one another's divisions: one fraction at a
// time leaves the divider idle between them. Here every search is a state
// machine that stops at each point it has to evaluate. The searches go in
// rounds: each round takes the pending point of every search, evaluates
// them all side by side in vector lanes (betaq_round.cc, with the serial
// bits), and then moves every search on. The searches' own steps stay
// scalar.
//
// What the serial search writes on the console is not reproduced here: a
// fraction that would pass ITMAX steps, or a point outside [0, 1], gives up
// its row at once, and the caller searches that row serially, which writes
// the messages in their place.
#include <cmath>

#include "numeric/betaq_round.h"
#include "numeric/betaq_search.h"
#include "numeric/numeric.h"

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

// The round's point of a search as a job. False for a point outside [0, 1],
// which gives up its row (the serial search would say "Bad x" there).
bool PrepareJob(Lockstep& work, int index, Job& job, PrefactorColumns& columns, int& slots) {
  const SearchState& s = work.searches[index];
  const BetaRowSearch& row = work.rows[s.row];
  if (s.x < 0 || s.x > 1) {
    GiveUpRow(work, s.row);
    return false;
  }
  SetUpJob(row.a, row.b, row.logs, s.x, index, job, columns, slots);
  return true;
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
    int slots = 0;
    for (int i = 0; i < work.searchCount; ++i) {
      if (work.searches[i].phase != Phase::kDone &&
          PrepareJob(work, i, jobs[count], columns, slots)) {
        ++count;
      }
    }
    columns.count = slots;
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
