// A round of the lockstep evaluations of BETAIL (betaq_lanes.cc and
// curve_points.cc): its points as jobs, their prefactors' columns, and the
// round run in the lanes of a width (betaq_round.cc).
#ifndef BIASCHK_NUMERIC_BETAQ_ROUND_H_
#define BIASCHK_NUMERIC_BETAQ_ROUND_H_

#include "numeric/numeric.h"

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

// A point x in [0, 1] of BETAIL(a, b) as a job (its number that), the
// fraction's arguments at it, its shapes put in the columns for its
// prefactor at the slot slots, counted on. The caller counts the slots in a
// variable of its own and sets columns.count from it before the round: the
// columns go to RunRound, in another file, where the compiler cannot see
// that nothing keeps their address, so a count kept in them would be read
// and written in memory at every point.
inline __attribute__((always_inline)) void SetUpJob(double a, double b, const BetaLogs& logs,
                                                    double x, int that, Job& job,
                                                    PrefactorColumns& columns, int& slots) {
  job.search = that;
  job.x = x;
  job.slot = -1;
  if (x != 0 && x != 1) {
    const int slot = slots++;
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

// BETAIL(a, b)'s value at a job's point from its fraction and prefactor.
inline double ValueAt(const Job& job, const PrefactorColumns& columns, double a, double b) {
  const double k = job.slot >= 0 ? columns.k[job.slot] : 0;
  return job.upper ? 1 - (job.fraction * k) / b : (job.fraction * k) / a;
}

// A round's prefactors and fractions in the lanes of the width (1, 2, 4 or
// 8, as BETAQLANESFOR gives it): every job's fraction and converged, and the
// columns' logX, log1mX, logPrefactor and k, with the serial bits.
void RunRound(Job* jobs, int count, PrefactorColumns& columns, int width);

#endif  // BIASCHK_NUMERIC_BETAQ_ROUND_H_
